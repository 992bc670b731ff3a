#include "frontend/flyby.h"

#include "art/hud_sprites.h"
#include "art/sprites.h"

namespace quorvex {

void start_flyby(World& world) {
    world.create<flairtarget>(1424, -544);
    world.create<flairplayer>(-32, 672);
}

void flaircontrol::create() {
    persistent = true;
    visible = false;
    // Coming back to a screen that holds one must not restart the crossing.
    if (world().count<flaircontrol>() > 1) {
        destroy();
        return;
    }
    alarms[0] = 120;
    app().leftright = 0;
    app().hue = 0;
    goingup = 0;
    run().pause = 0;
}

void flaircontrol::alarm(int) { start_flyby(world()); }

void flaircontrol::step() {
    if (!run().pause.on()) cycle_hue(app().hue, goingup);
}

void flairtarget::create() {
    persistent = true;
    leftright = world().random.uniform(2) < 1 ? 0 : 1;
}

void flairtarget::step() {
    if (leftright.on()) {
        x += 1.5;
        y += 4.5;
    } else {
        x -= 4.5;
        y -= 1.5;
    }
}

namespace {

Num heading_to_target(const Instance& self) {
    const flairtarget* t = self.world().first<flairtarget>();
    return t ? point_direction(self.x, self.y, t->x, t->y) : self.direction;
}

}  // namespace

void flairplayer::create() {
    persistent = true;
    sprite_index = &sprites::player;
    image_index = 1;
    image_speed = 0;
    depth = flyby_depth;
    // Heading only: the rotation follows at the beginning of its frames, so its first frame
    // and first exhaust puff still show it unturned.
    direction = heading_to_target(*this);
    speed = 6;
    alarms[0] = 360;
}

void flairplayer::begin_step() {
    world().create<flairtrail>(x, y, image_angle);
    direction = heading_to_target(*this);
    image_angle = direction;
}

// The crossing starts over from here, so it needs no controller once it runs.
void flairplayer::alarm(int) {
    world().each<flairtarget>([](flairtarget& t) { t.destroy(); });
    destroy();
    start_flyby(world());
}

const TrailStyle flairtrail::style{
    .sprite = &sprites::trail,
    .hidden_steps = 3,
    .start_speed = 0.1,
    .speed_change = 0.1,
    .push = TrailStyle::Push::in_step,
    .turn = 2,
    .leave = TrailStyle::Leave::alternate_sides,
    .observes_pause = false,
};

void flairtrail::create() {
    TrailPiece::create();
    persistent = true;
    depth = flyby_depth + 1;
}

void flairkiller::create() {
    world().each<flaircontrol>([](flaircontrol& i) { i.destroy(); });
    world().each<flairplayer>([](flairplayer& i) { i.destroy(); });
    world().each<flairtrail>([](flairtrail& i) { i.destroy(); });
    world().each<flairtarget>([](flairtarget& i) { i.destroy(); });
}

}  // namespace quorvex
