#pragma once
// The spawners of Endless and Rush: hazards at the corners of the spawn area, bombs where
// the spawn walk points. One pattern each, set by a table per mode.
#include <array>

#include "core/world.h"

namespace quorvex {

// The hazards stop coming at this many, and so do the bombs.
inline constexpr int hazard_cap = 120;

// A band of the hazard rate: the group it releases and the timer it sets.
struct HazardBand {
    double above, below;  // strict bounds on `spawnrate`
    int group;            // 3, 4 or 5 hazards
    double per_rate;      // spawntimer <- per_rate x spawnrate + fixed
    double fixed;
};

struct HazardRules {
    double spawntimer;  // at creation
    double decay;       // of `spawnrate` per unpaused frame
    bool releases_while_dead;
    std::array<HazardBand, 4> bands;
    int band_count;
};

// The hazard-spawner pattern: steps around the four corners and releases groups of hazards
// ever faster, by the mode's `HazardRules`.
class HazardSpawner : public Instance {
public:
    // The corners of the spawn area.
    static constexpr double left = 672, right = 1392, top = 464, bottom = 832;

    Num spawnlimit = 0;  // 1 while 120 or more hazards exist
    Num spawnrate = 1;
    Num spawntimer = 0;
    Num moving = 0;  // corner cycle, 0 to 20

    void create() override;

protected:
    explicit HazardSpawner(const HazardRules& rules) : rules_(rules) {}
    void spawn();

private:
    void corner_cycle();
    void release(const HazardBand& band);
    const HazardRules& rules_;
};

// The pattern's name before it was written as one.
using hazardspawning = HazardSpawner;

// Endless: acts in the begin step; goes on while the ship plays its death.
class enemyspawner final : public HazardSpawner {
public:
    static const HazardRules rules;
    enemyspawner() : HazardSpawner(rules) {}
    void begin_step() override { spawn(); }
};

// Rush: acts in the step; nothing comes while the ship is dead.
class rushenemyspawner final : public HazardSpawner {
public:
    static const HazardRules rules;
    rushenemyspawner() : HazardSpawner(rules) {}
    void step() override { spawn(); }
};

struct BombRules {
    double spawnrate;  // at creation
    double decay;
    double floor;
    int cap;           // bombs present at most
    double rearm;      // spawntimer <- rearm x spawnrate
};

// The bomb-spawner pattern: releases a bomb at the walk's point whenever its timer runs
// out, the hazards are below their cap and the mode's guard allows.
class BombSpawner : public Instance {
public:
    Num spawnrate = 1;
    Num spawntimer = 60;

    void create() override;

protected:
    explicit BombSpawner(const BombRules& rules) : rules_(rules) {}
    void spawn(Num hazard_spawnlimit);
    [[nodiscard]] virtual bool guard() const = 0;

private:
    const BombRules& rules_;
};

// The pattern's name before it was written as one.
using bombspawning = BombSpawner;

class bombspawner final : public BombSpawner {
public:
    static const BombRules rules;
    bombspawner() : BombSpawner(rules) {}
    void begin_step() override;

private:
    // No bombs for a wreck: the run is over.
    [[nodiscard]] bool guard() const override;
};

class rushbombspawner final : public BombSpawner {
public:
    static const BombRules rules;
    rushbombspawner() : BombSpawner(rules) {}
    void begin_step() override;

private:
    // Bombs keep coming through the death animation, only not while a respawn is due.
    [[nodiscard]] bool guard() const override;
};

}  // namespace quorvex
