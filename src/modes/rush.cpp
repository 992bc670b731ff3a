#include "modes/rush.h"

#include "arena/bomb.h"
#include "arena/killer.h"
#include "arena/multiplier.h"
#include "arena/player.h"
#include "shared/screenflash.h"

namespace quorvex {

// ---- the run controller

namespace {

void start_rush_run(RunState& r) {
    start_bomb_run(r);
    r.rushdeath = 0;
}

}  // namespace

const RunRules rushenergymonitor::rules{
    .mode = Mode::rush,
    .start_run = start_rush_run,
    .counts_chaintimer = true,
    .chain_popup = true,
};

// ---- the clock

void timer::create() {
    depth = -100;
    secondsleft = 3600;
    seconds = minutes = 0;
    timeup = 0;
    run().timeup = 0;
}

void timer::step() {
    if (!run().pause.on()) secondsleft -= 1;
    if (secondsleft < 0) {
        // Every frame from here on: whatever restarts the music or revives the ship, time
        // is up and stays up.
        world().audio().stop_music();
        if (player* ship = world().first<player>()) {
            ship->image_speed = 0.3;
            ship->died = 1;
        }
        timeup = 1;
        run().timeup = 1;
    }
}

namespace {

// The clock shows whole seconds, a half going to the even one.
int whole_seconds(Num secondsleft) { return round_even(secondsleft / 30).whole(); }

}  // namespace

std::string clock_text(Num secondsleft) {
    const int s = whole_seconds(secondsleft);
    const int rest = s % 60;
    return std::to_string(s / 60) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

// The clock's figures stand as the clock shows them, and stop with it when time is up.
void timer::before_draw() {
    if (timeup.on()) return;
    const int s = whole_seconds(secondsleft);
    minutes = s / 60;
    seconds = s % 60;
}

void timer::draw(Canvas& canvas) const {
    if (timeup.on()) return;
    const ViewRect& v = world().view;
    canvas.text(Font::hud, v.x + v.w / 2, v.y + 8, clock_text(secondsleft), Align::center, white, 1);
}

// ---- the respawn

void rushdeathcontroller::begin_step() {
    RunState& r = run();
    if (r.rushdeath != 1) return;
    r.rushdeath = 0;
    player* ship = world().first<player>();
    if (!ship) return;
    ship->touched = 0;
    ship->died = 0;
    ship->dietimer = 90;
    ship->x = world().room_width / 2;
    ship->y = world().room_height / 2;
    ship->image_index = 1;
    ship->image_speed = 0;
    world().create<screenflash>(0, 0);
    if (!app().soundmute.on()) world().audio().play_sound("respawn");

    // Plainly gone: a cleared hazard pays nothing and drops nothing, a cleared bomb does
    // not go off. The player comes back to room to breathe, not to free points.
    auto clear = [&](Instance& i) {
        if (point_distance(i.x, i.y, ship->x, ship->y) < clearing) i.destroy();
    };
    world().each<killer>(clear);
    world().each<bomb>(clear);
    world().each<multiplier>(clear);
}

}  // namespace quorvex
