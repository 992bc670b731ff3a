#pragma once
// Pacifism: no bombs, no blasts. The ship flies through orbs whose value counts down, every
// orb raises the multiplier by the orbs taken so far and lets loose one more bouncing hazard
// that never goes away.
#include "arena/packiller.h"
#include "core/world.h"
#include "modes/runcontroller.h"

namespace quorvex {

// The Pacifism run controller: no chain window to close, and the orb's value to count
// down and show under the ship.
class pacenergymonitor final : public RunController {
public:
    static const RunRules rules;
    pacenergymonitor() : RunController(rules, pachs, pacplays) {}

    Num pachs = 0;       // the stored Pacifism best, as it stood when the run began
    Num pacplays = 0;    // Pacifism runs played, this one included
    Num lowerpoint = 0;  // frames since the orb value last fell

private:
    void mode_step() override;
    void draw_mode_hud(Canvas& canvas) const override;
};

// Keeps one orb in the arena, at the walk's point.
class pacbombspawner final : public Instance {
public:
    void begin_step() override;
};

// The orb. It drifts on the bombs' wobble path.
class pacbomb final : public Instance {
public:
    // Its collision handler moves or removes only itself.
    static constexpr bool moves_only_itself = true;
    static constexpr double drift = 0.2;  // path speed, pixels per frame

    void create() override;
    void step() override;
    void collision(Instance& other) override;
};

// Stands at the corner the walk selects and releases a hazard when an orb asks for one.
class pacenemyspawner final : public Instance {
public:
    void step() override;
};

// The arrow around the ship that points at the orb.
class nextpointer final : public Instance {
public:
    void create() override;
    void step() override;
    void draw(Canvas& canvas) const override;

    Num pointerdirection = 0;
    Num pointeralpha = 0;
};

// The corner of the spawn area that a `stepx` selects.
struct Corner {
    Num x, y;
};
Corner pacifism_corner(Num stepx);

}  // namespace quorvex
