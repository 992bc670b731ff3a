#include "arena/packiller.h"

#include "arena/hazardlook.h"
#include "arena/player.h"
#include "arena/walk.h"
#include "arena/wall.h"
#include "art/modes_sprites.h"

namespace quorvex {

void packiller::create() {
    sprite_index = &sprites::packiller;
    image_speed = 0;
    // Born in its spawn-in look: a hazard must never flash armed before it is.
    image_index = 1;
    depth = 10;
    direction = walk_angle(run());
    cankill = 45;
    alphadirection = spinspeed = goingup = scaleamount = 0;
}

void packiller::begin_step() {
    const player* ship = world().first<player>();
    const bool paused = run().pause.on();
    const bool ship_dead = ship && ship->died.on();
    // The hazards move on while the ship dies, so its last moment never looks frozen.
    if (!paused || ship_dead) {
        // Tested against this frame's motion: one that stands in a pause has none and keeps
        // its heading, and the first frame after the pause turns it before it reaches a wall.
        bounce_off_walls(world(), *this, pace, image_xscale * sprites::packiller.mask.radius);
        speed = pace;
        image_angle += 30 - spinspeed;
        if (cankill > 0) {
            cankill -= 1;
        } else {
            image_index = 0;
            image_speed = 0;
        }
    } else {
        speed = 0;
    }
    const Num distance = ship ? point_distance(x, y, ship->x, ship->y) : Num(0);
    spinspeed = min_num(0.05 * distance, 15);

    if (!paused && cankill > 0) {
        image_index = 1;
        spawn_blink(*this, alphadirection);
    }
    if (cankill == 0) {
        image_alpha = 1;
        image_index = 0;
    }

    scaleamount = 0.0001 * distance;
    if (!paused) size_wobble(*this, goingup, scaleamount, 0.95, 1.05);
}

}  // namespace quorvex
