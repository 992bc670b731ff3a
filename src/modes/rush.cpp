#include "modes/rush.h"

#include "arena/killer.h"
#include "arena/player.h"

namespace quorvex {

// ---- the clock

void timer::create() {
    depth = -100;
    secondsleft = 3600;
    seconds = minutes = 0;
    timeup = 0;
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
    }
}

std::string clock_text(Num secondsleft) {
    const int s = round_even(secondsleft / 30).whole();
    const int m = s / 60, rest = s % 60;
    return std::to_string(m) + (rest < 10 ? ":0" : ":") + std::to_string(rest);
}

void timer::draw(Canvas& canvas) {
    if (timeup.on()) return;
    const int s = round_even(secondsleft / 30).whole();
    minutes = s / 60;
    seconds = s % 60;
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
    if (!app().soundmute.on()) world().audio().play_sound("respawn");

    // Plainly gone: a cleared hazard pays nothing and drops nothing.
    auto clear = [&](Instance& i) {
        if (point_distance(i.x, i.y, ship->x, ship->y) < clearing) i.destroy();
    };
    world().each<killer>(clear);
}

}  // namespace quorvex
