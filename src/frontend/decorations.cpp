/*
 * Sets up the menu's moving pieces and drives their motion. The logo's path position and the
 * planet's angle are copied to the app state every frame and read back in create, so a new
 * instance carries on from there.
 */
#include "frontend/decorations.h"

#include "art/background_sprites.h"
#include "art/hud_sprites.h"

namespace quorvex {

const TrailStyle menutrail::style{
    .sprite = &sprites::trail,
    .hidden_steps = 2,
    .start_speed = 10,
    .speed_change = 0,
    .push = TrailStyle::Push::in_end_step,
    .turn = 2,
    .leave = TrailStyle::Leave::out_of_tail,
    .observes_pause = false,
};

void floatinglogo::create() {
    sprite_index = &sprites::logo;
    image_speed = 0;
    depth = logo_depth;
    path_start(path_float, 0.1);
    // Pick up the float where the last screen's logo left it.
    path_position = app().logohover;
}

void floatinglogo::end_step() { app().logohover = path_position; }

void menuplayer::create() {
    sprite_index = &sprites::menuship;
    image_angle = 25;
    image_index = 1;
    image_speed = 0;
    goingup = 0;
    depth = menuship_depth;
    path_start(path_menuship, 0.2);
}

void menuplayer::begin_step() {
    // While goingup is set the angle falls: from 25 it first climbs by 0.2 a frame to 30, then
    // swings between 30 and 15.
    image_angle += goingup.on() ? -0.2 : 0.2;
    if (image_angle >= 30) goingup = 1;
    if (image_angle <= 15) goingup = 0;
    // Created after the turn, so the exhaust takes this frame's angle.
    world().create<menutrail>(x, y, image_angle);
}

void menutrail::create() {
    TrailPiece::create();
    depth = menuship_depth + 1;
}

void planet::create() {
    sprite_index = &sprites::planet;
    image_speed = 0;
    depth = planet_depth;
    world().create<planetatmosphere>(x + 2, y - 2);
    image_angle = app().planetrotation;
}

void planet::step() {
    // At 0.04 a step, a full turn takes 9000 steps.
    image_angle += 0.04;
    app().planetrotation = image_angle;
}

void planetatmosphere::create() {
    sprite_index = &sprites::planetatmosphere;
    image_speed = 0;
    // One less than the planet's depth, so the rim is drawn over the surface.
    depth = planet_depth - 1;
}

}  // namespace quorvex
