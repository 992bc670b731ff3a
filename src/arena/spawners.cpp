#include "arena/spawners.h"

#include "arena/bomb.h"
#include "arena/killer.h"
#include "arena/player.h"
#include "arena/walk.h"

namespace quorvex {

namespace {

bool ship_dead(World& w) {
    const player* ship = w.first<player>();
    return ship && ship->died.on();
}

template <class Spawner>
Num spawnlimit_of(World& w) {
    const Spawner* s = w.first<Spawner>();
    return s ? s->spawnlimit : Num(0);
}

}  // namespace

// Endless opens gently with groups of three and tightens over about 90 seconds; Rush starts
// at once with four and is at full pressure within a minute.
const HazardRules enemyspawner::rules{
    60, 0.0003, true,
    {{{0.85, 1, 3, 45, 0}, {0.6, 0.85, 4, 40, 0}, {0.4, 0.6, 5, 38, 0}, {0, 0.4, 5, 35, 0}}},
    4};
const HazardRules rushenemyspawner::rules{
    0, 0.0005, false,
    {{{0.6, 1, 4, 0, 25}, {0, 0.6, 5, 0, 15}, {}, {}}},
    2};

const BombRules bombspawner::rules{1, 0.00022, 0.35, 10, 180};
const BombRules rushbombspawner::rules{0.8, 0.00025, 0.4, 8, 160};

// ---- hazards

void HazardSpawner::create() {
    spawnlimit = 0;
    spawnrate = 1;
    spawntimer = rules_.spawntimer;
    moving = 0;
    x = left;
    y = top;
}

void HazardSpawner::spawn() {
    const bool paused = run().pause.on();
    if (!paused) corner_cycle();
    const int hazards = world().count<killer>();  // the dying count too
    if (!paused) {
        if (hazards < hazard_cap) {
            spawnlimit = 0;
            if (spawnrate > 0.2) spawnrate -= rules_.decay;
        } else {
            spawnlimit = 1;
        }
        spawntimer -= 1;
    }
    // A group waits for play: a replay holds no paused frame, so a group let out during a
    // pause (the Rush clock's respawn frame paused by a key, or room made below the cap
    // while paused) would come a frame later, with the timer a frame out, in its playback.
    if (paused || hazards >= hazard_cap || !(spawntimer < 0)) return;
    if (!rules_.releases_while_dead && ship_dead(world())) return;
    // On a band's exact bound no band matches: the timer stays run out and the next band's
    // group follows in the next frame.
    for (int b = 0; b < rules_.band_count; ++b) {
        const HazardBand& band = rules_.bands[static_cast<std::size_t>(b)];
        if (spawnrate > band.above && spawnrate < band.below) {
            release(band);
            return;
        }
    }
}

// Five frames at each of the first three corners, six at the last.
void HazardSpawner::corner_cycle() {
    if (moving == 20) {
        moving = 0;
        return;
    }
    const int leg = moving.whole() / 5;
    x = (leg == 0 || leg == 2) ? left : right;
    y = leg < 2 ? top : bottom;
    moving += 1;
}

void HazardSpawner::release(const HazardBand& band) {
    auto add = [this](Num dx, Num dy) { world().create<killer>(x + dx, y + dy); };
    if (band.group == 3) {
        add(-8, 0);
        add(0, 8);
        add(8, 0);
    } else {
        add(8, 8);
        add(8, -8);
        add(-8, 8);
        add(-8, -8);
        if (band.group == 5) add(0, 0);
    }
    spawntimer = band.per_rate * spawnrate + band.fixed;
}

// ---- bombs

void BombSpawner::create() {
    spawnrate = rules_.spawnrate;
    spawntimer = 60;
}

void BombSpawner::spawn(Num hazard_spawnlimit) {
    const bool paused = run().pause.on();
    const bool room = !hazard_spawnlimit.on();
    if (!paused && room && spawnrate > rules_.floor) spawnrate -= rules_.decay;
    if (!paused) spawntimer -= 1;
    // A blocked release lets the timer run on below 0: the bomb comes the moment the block lifts.
    if (guard() && room && spawntimer < 0 && world().count<bomb>() < rules_.cap) {
        const WalkPoint at = walk_point(run());
        world().create<bomb>(at.x, at.y);
        spawntimer = rules_.rearm * spawnrate;
    }
}

void bombspawner::begin_step() { spawn(spawnlimit_of<enemyspawner>(world())); }
bool bombspawner::guard() const { return !ship_dead(world()); }

void rushbombspawner::begin_step() { spawn(spawnlimit_of<rushenemyspawner>(world())); }
bool rushbombspawner::guard() const { return !run().rushdeath.on(); }

}  // namespace quorvex
