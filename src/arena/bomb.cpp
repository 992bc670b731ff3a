#include "arena/bomb.h"

#include "arena/player.h"
#include "arena/walk.h"
#include "art/arena_sprites.h"
#include "shared/savefile.h"

namespace quorvex {

void bomb::create() {
    sprite_index = &sprites::bomb;
    image_speed = 0;
    depth = 20;
    collides_with<player>();
    path_start(path_bomb, drift);
}

void bomb::step() { path_speed = run().pause.on() ? 0 : drift; }

void bomb::collision(Instance& other) {
    const player* ship = other.as<player>();
    if (!ship || ship->died.on()) return;  // a wreck drifts through bombs harmlessly
    if (!app().replaying.on()) {
        SaveFile save(world().storage());
        save.add("bombs", 1);
    }
    destroy();
    // The same test the blast makes before it reopens the window, so the chain sound
    // always goes with a chain blast.
    if (!app().soundmute.on()) world().audio().play_sound(run().chaintimer > 0 ? "chainexplosion" : "explosion");
    world().create<bombexplode>(x, y);
}

void bombexplode::create() {
    sprite_index = &sprites::bombexplode;
    depth = 5;
    image_alpha = 1;
    image_speed = animation_rate;
    image_angle = walk_angle(run());
    localchain = 0;
    Num scale = plain_scale;
    if (run().chaintimer > 0) {
        scale = chain_scale;
        run().chained = 1;
        localchain = 1;
    }
    image_xscale = scale;
    image_yscale = scale;
    run().chaintimer = chain_window;
}

// Paused, a blast holds its frame and its place, and goes on killing what walks into it.
void bombexplode::step() { image_speed = run().pause.on() ? 0 : animation_rate; }

void bombexplode::animation_end() { destroy(); }

}  // namespace quorvex
