#include "arena/multiplier.h"

#include <algorithm>
#include <cmath>

#include "arena/player.h"
#include "art/arena_sprites.h"
#include "core/collision.h"
#include "shared/savefile.h"

namespace quorvex {

namespace {

// The ship's shape, asked for by every pickup every frame while the ship stands still for
// all of them: kept for as long as what it is made of stays the same.
const Shape& shape_of(const Instance& i) {
    struct Kept {
        double x, y, angle, xscale, yscale;
        const SpriteInfo* mask;
        bool operator==(const Kept&) const = default;
    };
    thread_local Kept kept{};
    thread_local Shape shape;
    const Kept now{i.x.raw(), i.y.raw(), i.image_angle.raw(), i.image_xscale.raw(), i.image_yscale.raw(),
                   i.mask_index ? i.mask_index : i.sprite_index};
    if (!(now == kept) || !now.mask) {
        shape = world_shape(i);
        kept = now;
    }
    return shape;
}

// How far from its origin a pickup's shape can reach on either axis, with a hair to spare
// for rounding. It depends on the figure alone, which every pickup shares: worked out once.
// Only within the arena's numbers, where the hair is a thousand times a rounding.
bool figure_reach(const Instance& i, double& reach) {
    struct Kept {
        const SpriteInfo* mask;
        double xscale, yscale;
        bool operator==(const Kept&) const = default;
    };
    thread_local Kept kept{};
    thread_local double kept_reach = -1;
    constexpr double arena_numbers = 0x1p16;
    const double x = i.x.raw(), y = i.y.raw();
    if (!(std::fabs(x) < arena_numbers && std::fabs(y) < arena_numbers)) return false;
    const Kept now{i.mask_index ? i.mask_index : i.sprite_index, i.image_xscale.raw(), i.image_yscale.raw()};
    if (!(now == kept) || !(kept_reach >= 0)) {
        double l = 0, t = 0, r = 0, b = 0;
        if (!outer_box(i, l, t, r, b)) return false;
        const double far = std::max({x - l, r - x, y - t, b - y});
        if (!(far >= 0 && far < arena_numbers)) return false;
        kept_reach = far * (1 + 1e-9) + 1e-9;
        kept = now;
    }
    reach = kept_reach;
    return true;
}

// Whether the gap between the pickup's and the ship's collision boxes is under `reach`.
bool boxes_within(const Instance& pickup, const Instance& ship, double reach) {
    const Shape& sb = shape_of(ship);
    // A box sure to hold the pickup is no farther from the ship than the pickup's own box:
    // the far ones, nearly all of them, are told apart before their shapes are placed.
    const auto apart = [&sb, reach](double l, double t, double r, double b) {
        const double dx = std::max({0.0, l - sb.right, sb.left - r});
        const double dy = std::max({0.0, t - sb.bottom, sb.top - b});
        return dx >= reach || dy >= reach;
    };
    double l = 0, t = 0, r = 0, b = 0, around = 0;
    if (figure_reach(pickup, around)) {
        const double x = pickup.x.raw(), y = pickup.y.raw();
        if (apart(x - around, y - around, x + around, y + around)) return false;
    } else if (outer_box(pickup, l, t, r, b) && apart(l, t, r, b)) {
        return false;
    }
    const Shape sa = world_shape(pickup);
    const double dx = std::max({0.0, sa.left - sb.right, sb.left - sa.right});
    const double dy = std::max({0.0, sa.top - sb.bottom, sb.top - sa.bottom});
    // The gap is at least as long as either of its sides: most pickups are told apart
    // without the square root.
    if (dx >= reach || dy >= reach) return false;
    return length_of(dx, dy) < reach;
}

}  // namespace

// One pickup in seven goes right, two in seven each up, left and down: the two pickups of a
// chain kill, 4 pixels apart, rarely set off the same way.
Num first_heading(Num chancemaker) {
    const long c = std::lround(chancemaker.raw());
    if (c % 7 == 0) return 0;
    if (c % 3 == 0) return 90;
    if (c % 2 == 0) return 180;
    return 270;
}

void multiplier::create() {
    sprite_index = &sprites::multiplier;
    depth = 15;
    image_alpha = 1;
    image_speed = 0;
    speed = 2;
    const player* ship = world().first<player>();
    chancemaker = ship ? round_even(point_distance(x, y, ship->x, ship->y)) : Num(0);
    direction = first_heading(chancemaker);
    collides_with<player>();
}

void multiplier::begin_step() {
    const bool paused = run().pause.on();
    if (!paused) {
        if (dietimer > 0) dietimer -= 1;
        else dietimer2 -= 1;
    }
    if (dietimer2 <= 0) {
        destroy();
        return;
    }
    if (paused) image_alpha = 1;
    if (!paused) speed = dietimer > 80 ? 2 : (dietimer > 50 ? 1 : 0);
    const player* ship = world().first<player>();
    pull_or_park(ship);
    if (ship && speed > 5 && ship->died.on()) speed = 0;

    // A paused pickup stands exactly where the last frame of play left it, and turns not at
    // all: a replay holds no paused frame, so a pickup set on a whole pixel, or turned, by
    // the frames of a pause would be met or missed, or leave on another arc, in the playback.
    if (paused) return;
    direction = round_even(direction);
    speed = round_even(speed);
    x = round_even(x);
    y = round_even(y);
    // The waver: x changes little from frame to frame, so the pickup turns one way for a
    // while and drifts on an arc.
    // (x is whole here: converted, it is what lround would give.)
    const double whole = x.raw();
    const long column = std::fabs(whole) < 0x1p62 ? static_cast<long>(whole) : std::lround(whole);
    if (column % 2 == 0) direction -= 3;
    else direction += 3;
}

// A pause parks the speed once, at its first frame, and gives it back in the first
// unpaused frame in which the ship is not pulling.
void multiplier::pull_or_park(const player* ship) {
    if (!run().pause.on()) {
        if (ship && !ship->died.on() && boxes_within(*this, *ship, pull_reach)) {
            direction = point_direction(x, y, ship->x, ship->y);
            speed = pull_speed;
        } else if (justpaused == 1) {
            // The parked speed comes back as the stage gives it now: the speed of the frame
            // before the pause would move the pickup once more at a stage, or a pull, that
            // has passed, which a replay (it holds no paused frame) never does.
            justpaused = 0;
        }
    } else {
        if (justpaused == 0) {
            savedspeed = speed;
            justpaused = 1;
        }
        // Held at 0 in every paused frame, not only the first: a pull since the last pause
        // leaves the speed parked, and a pulled pickup would fly on at 13 through the pause,
        // frames a replay (it holds no paused frame) never plays.
        speed = 0;
    }
}

// Blinking in the last two seconds, in uneven steps so a field of dying pickups twinkles
// rather than pulses together.
void multiplier::end_step() {
    if (!(dietimer < 1) || run().pause.on()) return;
    const Num stride = world().random.uniform(2) < 1 ? 0.25 : 0.5;
    if (goingup == 1) image_alpha += stride;
    else if (goingup == 0) image_alpha -= stride;
    if (image_alpha <= 0) goingup = 1;
    if (image_alpha >= 1) goingup = 0;
}

void multiplier::collision(Instance& other) {
    const player* ship = other.as<player>();
    // Collected in play only: the frame a pause begins moved the pickup but not yet the ship,
    // a meeting a replay, which holds no paused frame, never sees.
    if (!ship || ship->died.on() || run().pause.on()) return;
    if (!app().replaying.on()) {
        SaveFile save(world().storage());
        save.add("multipliers", 1);
    }
    run().multiplier += 1;
    if (!app().soundmute.on()) world().audio().play_sound("pickupmultiplier");
    destroy();
}

}  // namespace quorvex
