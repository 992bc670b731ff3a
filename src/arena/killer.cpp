#include "arena/killer.h"

#include <bit>
#include <cmath>

#include "arena/bomb.h"
#include "arena/hazardlook.h"
#include "arena/multiplier.h"
#include "arena/player.h"
#include "art/arena_sprites.h"
#include "shared/savefile.h"

namespace quorvex {

void killer::create() {
    sprite_index = &sprites::killer;
    // Shown spawning in from its first drawn frame, never for a moment as an armed hazard.
    image_index = 1;
    image_speed = 0;
    image_alpha = 1;
    depth = 10;
    collides_with<bombexplode>();
    collides_with<killer>();
}

void killer::begin_step() {
    const player* ship = world().first<player>();
    paused_at_begin_ = run().pause.on();
    if (!run().pause.on()) {
        chase(ship);
        if (cankill > 0) {
            if (!died.on()) cankill -= 1;
        } else if (cankill == 0 && givenpoints == 0) {
            image_speed = 0;
            image_index = 0;
        }
    } else if (ship) {
        direction = point_direction(x, y, ship->x, ship->y);
        speed = 0;
    } else {
        speed = 0;
    }
    direction = round_even(direction);
    speed = round_even(speed);
    image_angle = round_even(image_angle);

    blink();
    if (cankill == 0 && givenpoints == 0) {
        image_alpha = 1;
        image_index = 0;
    }
    scaleamount = ship ? point_distance(x, y, ship->x, ship->y) * 0.0001 : Num(0);
    wobble();
    if (!run().pause.on()) image_speed = died.on() ? 0.5 : 0;
    else image_speed = 0;
}

// A key, a tap or Start can pause or resume the game after the begin step has set the
// death animation going or holding; it follows the pause the rest of the frame plays under.
// A replay holds no paused frame: a hazard that ended its death in the frame a pause began
// would be gone before the pushes of the frame play resumes, which in the playback it meets.
void killer::end_of_input() {
    const bool paused = run().pause.on();
    if (paused == paused_at_begin_) return;
    paused_at_begin_ = paused;
    image_speed = !paused && died.on() ? 0.5 : 0;
}

// Hazards run for where the ship was 13 steps ago, not where it is: a quick ship can lead
// a swarm around. The multiplier makes them faster, up to 6.5 (6 once rounded).
void killer::chase(const player* ship) {
    if (ship) {
        // Both are rounded to whole degrees before anything reads them (and the heading of
        // 360 wraps to 0 where the angle stays 360), so they are taken whole.
        image_angle = whole_direction(x, y, ship->xPos[1], ship->yPos[1]);
        direction = image_angle;
    }
    speed = 4.1 * (1 + run().multiplier / 2000);
    if (speed > 6.5) speed = 6.5;
}

// From 1 down to 0.4 and then between 0.4 and 0.8 in a cycle of 9 frames.
void killer::blink() {
    if (run().pause.on() || !(cankill > 0) || died.on()) return;
    image_index = 1;
    spawn_blink(*this, alphadirection);
}

// Far from the ship they pulse faster: a swarm on the other side of the arena still moves.
void killer::wobble() {
    if (run().pause.on()) return;
    size_wobble(*this, goingup, scaleamount, 0.9, 1.1);
}

void killer::collision(Instance& other) {
    if (const bombexplode* blast = other.as<bombexplode>()) {
        // A paused blast holds its frame and waits for play to catch anything. In a whole
        // paused frame it meets only hazards it met before; but the frame a pause begins has
        // stepped the swarm and not the ship, and a hazard caught there would drop its
        // pickups aimed from where the ship stood, which a replay (no paused frame) never has.
        if (!run().pause.on()) blasted(blast->localchain);
    } else if (const killer* k = other.as<killer>()) push_away_from(*k);
}

// Every frame of contact updates the chain flag, but only the first contact pays, so a
// hazard caught by two blasts (or by one for several frames) is worth one kill.
void killer::blasted(Num chain) {
    localchain = chain;
    if (givenpoints.on()) return;
    const Num worth = (localchain.on() ? 20 : 10) * run().multiplier;
    if (!app().replaying.on()) {
        SaveFile save(world().storage());
        save.add("enemieskilled", 1);
        save.add("lifetimenorm", worth);
    }
    world().create<multiplier>(x - 2, y + 2);
    if (localchain.on()) world().create<multiplier>(x + 2, y - 2);
    run().score += worth;
    givenpoints = 1;
    died = 1;
    if (cankill > 0) {
        sprite_index = &sprites::killer_yellow;
        image_index = 0;
    } else {
        image_index = 2;
    }
    // Met by a paused blast, it dies frozen and plays its death once play resumes.
    image_speed = run().pause.on() ? 0 : 0.5;
}

// Both of a touching pair step apart by a pixel, each measured from where the other stood
// before the frame's pushes, so the result does not depend on which of them moved first:
// two hazards on the very same point both step along direction 0 and stay together.
namespace {

// One pixel straight away from (ox, oy), as a unit vector; from the very same point, along
// direction 0. (The unit vector, not an angle and back: a swarm makes hundreds of these a frame.)
struct Step {
    double x, y;
};
Step step_from(double sx, double sy, double ox, double oy) {
    const double ax = sx - ox, ay = sy - oy;
    const double d = length_of(ax, ay);
    return d > 0 ? Step{ax / d, ay / d} : Step{1.0, 0.0};
}

bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

}  // namespace

void killer::push_away_from(const killer& other) {
    World& w = world();
    if (w.run.pause.on()) return;
    const std::uint64_t now = w.frame_number();
    if (pushframe != now) {
        pushframe = now;
        pushedx = 0;
        pushedy = 0;
        firstx_ = x.raw();
        firsty_ = y.raw();
    }
    const double ox = other.settled_x(now).raw(), oy = other.settled_y(now).raw();
    // Where it stood is x - pushed, which after a push or two is mostly, to the bit, where it
    // stood at its first push of the frame. The step is worked out from that first, so that a
    // hazard's several pushes of a frame need not wait for each other; should the difference
    // have come out a bit off, the step is worked out again from the true one.
    Step step = step_from(firstx_, firsty_, ox, oy);
    const double sx = (x - pushedx).raw(), sy = (y - pushedy).raw();
    if (!same_bits(sx, firstx_) || !same_bits(sy, firsty_)) [[unlikely]] step = step_from(sx, sy, ox, oy);
    const Num dx = step.x, dy = step.y;
    x += dx;
    y += dy;
    pushedx += dx;
    pushedy += dy;
}

void killer::animation_end() { destroy(); }

}  // namespace quorvex
