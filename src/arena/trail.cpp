#include "arena/trail.h"

#include "arena/player.h"
#include "art/hud_sprites.h"
#include "art/paint.h"

namespace quorvex {

// Trail pieces lie under the ship and its afterimages, over the arena's border.
constexpr int trail_depth = 10;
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

void TrailPiece::step() {
    image_blend = hue_color(app().hue.raw());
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

void cycle_hue(Num& hue, Num& goingup) {
    hue += goingup.on() ? 3 : -3;
    if (hue <= 0) goingup = 1;
    if (hue >= 255) goingup = 0;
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
