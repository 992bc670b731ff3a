/*
 * Runs the Pacifism loop through the shared run state. With no orb present a new one appears at
 * the walk's point; flying into it pays its remaining value times the multiplier, raises the
 * multiplier and sets `spawnenemy`. The hazard spawner answers that flag with one packiller and
 * clears it. Meanwhile the run controller lowers the orb's value and an arrow turns towards the
 * orb.
 */
#include "modes/pacifism.h"

#include <algorithm>

#include "arena/player.h"
#include "arena/walk.h"
#include "art/arena_sprites.h"
#include "art/modes_sprites.h"
#include "shared/savefile.h"

namespace quorvex {

// ---- the run controller

namespace {

void start_pacifism_run(RunState& r) {
    r.pause = 0;
    r.spawnenemy = 0;
    r.multiplier = 1;
    r.chaintimer = 0;
    r.pointseaten = 0;
    r.score = 0;
    r.rempoints = 100;
}

}  // namespace

const RunRules pacenergymonitor::rules{
    .mode = Mode::pacifism,
    .start_run = start_pacifism_run,
    .counts_chaintimer = false,
    .chain_popup = false,
};

void pacenergymonitor::mode_step() {
    // The orb loses a point every fourth frame down to 10. `lowerpoint` runs on through a
    // taken orb, so a fresh orb may drop to 99 at once.
    RunState& r = run();
    if (r.pause.on()) return;
    lowerpoint += 1;
    // From 100 down to 10 takes 90 drops of four unpaused frames, 360 in all. At 10 the counter is
    // no longer reset, so it stays above 3.
    if (r.rempoints > 10 && lowerpoint > 3) {
        r.rempoints -= 1;
        lowerpoint = 0;
    }
}

void pacenergymonitor::draw_mode_hud(Canvas& canvas) const {
    const player* ship = world().first<player>();
    if (!ship || run().pause.on() || ship->died.on()) return;
    canvas.text(Font::hud, ship->x.raw(), ship->y.raw() + 18, to_text(run().rempoints),
                Align::center, white, 0.8, 0.8);
}

// ---- orbs

void pacbombspawner::begin_step() {
    if (run().pause.on() || world().exists<pacbomb>()) return;
    const WalkPoint at = walk_point(run());
    world().create<pacbomb>(at.x, at.y);
}

void pacbomb::create() {
    sprite_index = &sprites::pacbomb;
    image_speed = 0;
    depth = 5;
    path_start(path_bomb, drift);
    collides_with<player>();
}

void pacbomb::step() { path_speed = run().pause.on() ? 0 : drift; }

void pacbomb::collision(Instance& other) {
    const player* ship = other.as<player>();
    if (!ship || ship->died.on()) return;
    RunState& r = run();
    // A replay leaves the stored totals alone, yet the run state below still moves on.
    if (!app().replaying.on()) {
        // One opening; the average comes from the totals just written, so the count it
        // divides by is never 0.
        SaveFile save(world().storage());
        const Num eaten = save.read("pointseaten", 0) + 1;
        const Num clean = save.read("cleanpacpoints", 0) + r.rempoints;
        save.write("pointseaten", eaten);
        save.write("cleanpacpoints", clean);
        save.add("lifetimepacs", r.rempoints * r.multiplier);
        save.write("averagepointseaten", clean / eaten);
    }
    r.spawnenemy = 1;
    r.pointseaten += 1;
    // The score uses the multiplier before it is raised and the value before it returns to 100.
    // Starting from 1, the multiplier becomes 2, 4 and 7 after three orbs, so a fourth taken at 90
    // pays 630.
    r.score += r.rempoints * r.multiplier;
    r.multiplier += r.pointseaten;
    r.rempoints = 100;
    if (!app().soundmute.on()) world().audio().play_sound("pickuppac");
    destroy();
}

// ---- hazards

Corner pacifism_corner(Num stepx) {
    // The bounds rise, so a bound itself belongs to the next corner: 25 selects the first, 26 the
    // second.
    if (stepx < 26) return {672, 464};
    if (stepx < 51) return {1392, 464};
    if (stepx < 76) return {672, 832};
    return {1392, 832};
}

void pacenemyspawner::step() {
    const Corner c = pacifism_corner(run().stepx);
    x = c.x;
    y = c.y;
    if (run().spawnenemy == 1) {
        world().create<packiller>(x, y);
        run().spawnenemy = 0;
    }
}

// ---- the orb pointer

void nextpointer::create() {
    sprite_index = &sprites::nextpointer;
    image_speed = 0;
    depth = 1;
    pointerdirection = 0;
    pointeralpha = 0;
}

void nextpointer::step() {
    const player* ship = world().first<player>();
    if (!ship) return;
    // With no orb the last angle stays. An orb at direction 135 leaves the sprite unrotated, one
    // at 90 turns it to -45.
    if (const pacbomb* orb = world().first<pacbomb>())
        pointerdirection = point_direction(ship->x, ship->y, orb->x, orb->y) - 135;
    pointeralpha = (!run().pause.on() && !ship->died.on()) ? 1 : 0;
}

void nextpointer::draw(Canvas& canvas) const {
    const player* ship = world().first<player>();
    if (!ship) return;
    canvas.sprite(sprites::nextpointer, 0, ship->x.raw(), ship->y.raw(), 1, 1,
                  pointerdirection.raw(), white, pointeralpha.raw());
}

}  // namespace quorvex
