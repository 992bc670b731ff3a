#include "arena/trail.h"

#include "arena/player.h"
#include "art/hud_sprites.h"
#include "art/paint.h"

namespace quorvex {

// Afterimages lie over the trail pieces, under the ship.
constexpr int afterimage_depth = 5;

const TrailStyle trail::style{
    .sprite = &sprites::trail,
    .hidden_steps = 3,
    .start_speed = 0,
    .speed_change = 0.2,
    .push = TrailStyle::Push::in_end_step,
    .turn = 3,
    .leave = TrailStyle::Leave::alternate_sides,
    .observes_pause = true,
};

namespace {
Num chain_window(const Instance& self) { return self.run().chaintimer; }
}  // namespace

const AfterimageStyle ghostplayer::style{.window = chain_window, .follows_arena_ship = true};

Afterimage::Afterimage(const AfterimageStyle& style, const Instance& ship) : style_(style) {
    sprite_index = ship.sprite_index;
    image_index = ship.frame();
    image_angle = ship.image_angle;
}

void Afterimage::create() {
    depth = afterimage_depth;
    image_alpha = 0.65;
    image_speed = 0;
}

void Afterimage::step() {
    const Num window = style_.window(*this);
    if (window < 0) {
        destroy();
        return;
    }
    if (style_.follows_arena_ship) {
        if (const player* ship = world().first<player>()) {
            if (ship->died.on()) image_alpha -= 0.2;
            if (ship->dietimer < 1) {
                destroy();
                return;
            }
        }
        if (run().pause.on()) return;
    }
    // 1/60 a frame right after a blast, 1/2 with two frames left: the copies thin out
    // as the chance to chain runs out.
    if (window > 0) image_alpha -= 1 / window;
}

void trailcontroller::create() {
    app().hue = 0;
    goingup = 0;
    run().pause = 0;
}

void trailcontroller::step() {
    if (!run().pause.on()) cycle_hue(app().hue, goingup);
}

}  // namespace quorvex
