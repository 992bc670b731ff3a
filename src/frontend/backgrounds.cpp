#include "frontend/backgrounds.h"

#include <initializer_list>

#include "art/background_sprites.h"
#include "shared/mode_table.h"
#include "shared/screenflash.h"

namespace quorvex {

void tile_row(World& world, Canvas& canvas, const SpriteInfo& image, Num x, Num y) {
    if (canvas.discards_everything()) return;  // a headless run: tiles that nobody sees
    const Num w = image.width;
    const Num first = fmod_num(x, w);
    const Num reach = (world.view.x + world.view.w) / w + 1;
    for (int i = -1; Num(i) < reach; ++i)
        canvas.sprite(image, 0, (first + w * i).raw(), y.raw(), 1, 1, 0, white, 1);
}

namespace {

// The nebula sways between 0 and -30 on each axis, `rate` pixels a frame.
void sway(Num& offset, Num& goingup, Num rate) {
    offset += goingup.on() ? rate : -rate;
    if (offset <= -30) goingup = 1;
    if (offset >= 0) goingup = 0;
}

void quit_on_back_keys(const Instance& self) {
    if (self.input().was_pressed(Key::backspace) || self.input().was_pressed(Key::escape))
        self.world().system().quit();
}

// Four rows of a star layer, one tile apart.
void star_rows(World& w, Canvas& c, const SpriteInfo& layer, Num x, Num first) {
    for (int k = 0; k < 4; ++k) tile_row(w, c, layer, x, first + 256 * k);
}

void nebula_rows(World& w, Canvas& c, Num x, Num top) {
    tile_row(w, c, sprites::layer3, x, top);
    tile_row(w, c, sprites::layer3, x, top + 600);
}

}  // namespace

void bgcontroller::create() {
    depth = background_depth;
    world().create<screenflash>(0, 0);
}

// Each layer scrolls against the view at its own rate: the nebula slowest, the arena
// layer fastest, so the field reads deep.
void bgcontroller::draw(Canvas& canvas) const {
    World& w = world();
    const Num vx = w.view.x, vy = w.view.y, vw = w.view.w, vh = w.view.h;
    nebula_rows(w, canvas, vx / 1.15, vy / 1.15);
    star_rows(w, canvas, sprites::layer2, vx / 1.3, vy / 1.3);
    star_rows(w, canvas, sprites::layer1, vx / 1.4, vy / 1.4);
    star_rows(w, canvas, sprites::layer0, vx / 1.5, vy / 1.5);
    tile_row(w, canvas, sprites::layer4, (vx - 1040 + vw / 2) / 2, (vy - 656 + vh / 2) / 2);
}

void bgcontrollermenu::create() { depth = background_depth; }

void bgcontrollermenu::step() {
    sway(nebhspd, goinguph, 0.1);
    sway(nebvspd, goingupv, 0.05);
    hspeed -= 8;
    vspeed3 += 2;
    vspeed2 += 3;
    vspeed1 += 4;
    for (Num* v : {&vspeed3, &vspeed2, &vspeed1})
        if (*v > 255) *v = 0;
    quit_on_back_keys(*this);
}

void bgcontrollermenu::draw(Canvas& canvas) const {
    World& w = world();
    nebula_rows(w, canvas, nebhspd, nebvspd);
    star_rows(w, canvas, sprites::layer2, hspeed, vspeed3 - 256);
    star_rows(w, canvas, sprites::layer1, hspeed * 1.5, vspeed2 - 256);
    star_rows(w, canvas, sprites::layer0, hspeed * 2, vspeed1 - 256);
}

void SwayingField::create() { depth = background_depth; }

void SwayingField::step() {
    sway(nebhspd, goinguph, 0.05);
    sway(nebvspd, goingupv, 0.025);
}

void bgcontrollerstats::create() {
    SwayingField::create();
    persistent = true;
    // The one carried over from the last screen keeps its phase.
    if (world().count<bgcontrollerstats>() > 1) destroy();
}

void bgcontrollerstats::step() {
    SwayingField::step();
    quit_on_back_keys(*this);
}

void bgcontrollerstats::end_step() {
    if (is_arena(world().screen())) destroy();
}

// Still layers that sway with the nebula, the nearer ones further.
void SwayingField::draw(Canvas& canvas) const {
    World& w = world();
    nebula_rows(w, canvas, nebhspd, nebvspd);
    star_rows(w, canvas, sprites::layer2, nebhspd, nebvspd - 256);
    star_rows(w, canvas, sprites::layer1, nebhspd * 1.5, nebvspd * 1.5 - 256);
    star_rows(w, canvas, sprites::layer0, nebhspd * 2, nebvspd * 2 - 256);
}

}  // namespace quorvex
