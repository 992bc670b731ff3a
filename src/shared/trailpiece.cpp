#include "shared/trailpiece.h"

#include <bit>
#include <cstdint>

#include "art/paint.h"

namespace quorvex {

// Trail pieces lie under the ship and its afterimages, over the arena's border.
constexpr int trail_depth = 10;

void TrailPiece::create() {
    sprite_index = style_.sprite;
    depth = trail_depth;
    image_alpha = 0;
    image_speed = 0;
    timer = style_.hidden_steps;
    setvisible = 0;
    savedspeed = 0;
    justpaused = 0;
    speed = style_.start_speed;
    if (style_.leave == TrailStyle::Leave::out_of_tail) {
        direction = heading_ - 180;
    } else if (!app().leftright.on()) {
        direction = heading_ - 90;
        app().leftright = 1;
    } else {
        direction = heading_ + 90;
        app().leftright = 0;
    }
}

namespace {
// The whole trail takes one hue a frame: its colour is worked out once for all the pieces.
Color hue_of_trail(double hue) {
    thread_local double kept_hue = -1;
    thread_local Color kept = hue_color(-1);
    if (!(std::bit_cast<std::uint64_t>(hue) == std::bit_cast<std::uint64_t>(kept_hue))) {
        kept = hue_color(hue);
        kept_hue = hue;
    }
    return kept;
}
}  // namespace

void TrailPiece::step() {
    image_blend = hue_of_trail(app().hue.raw());
    if (!frozen()) {
        if (justpaused.on()) {
            speed = savedspeed;
            justpaused = 0;
        }
        timer -= 1;
        if (timer <= 0) {
            if (!setvisible.on()) {
                image_alpha = 0.5;
                setvisible = 1;
            }
            image_alpha -= 0.03;
            image_xscale -= 0.03;
            image_yscale -= 0.03;
            if (image_alpha <= 0) destroy();
        }
        if (style_.push == TrailStyle::Push::in_step) speed += style_.speed_change;
    } else if (!justpaused.on()) {
        // Parked rather than zeroed for good, so the piece drifts on as it did once play resumes.
        savedspeed = speed;
        speed = 0;
        justpaused = 1;
    }
}

void TrailPiece::end_step() {
    if (frozen()) return;
    direction += world().random.uniform(2) >= 1 ? style_.turn : -style_.turn;
    if (style_.push == TrailStyle::Push::in_end_step) speed += style_.speed_change;
}

void cycle_hue(Num& hue, Num& goingup) {
    hue += goingup.on() ? 3 : -3;
    if (hue <= 0) goingup = 1;
    if (hue >= 255) goingup = 0;
}

}  // namespace quorvex
