#pragma once
// The pickup a killed hazard drops: collected, it raises the score multiplier by 1.
#include "core/world.h"

namespace quorvex {

class player;

class multiplier final : public Instance {
public:
    // Its collision handler moves or removes only itself.
    static constexpr bool moves_only_itself = true;
    static constexpr double pull_reach = 30;  // gap to the ship at which it is pulled in
    static constexpr double pull_speed = 13;

    void create() override;
    void begin_step() override;
    void end_step() override;
    void collision(Instance& other) override;

    Num dietimer = 90;   // first stage: moving, then standing, fully visible
    Num dietimer2 = 60;  // second stage: blinking; removed at 0
    Num chancemaker = 0; // rounded distance to the ship at the drop: picks the first heading
    Num goingup = 0;     // blink: 1 brightening, 0 fading
    Num justpaused = 0;  // 1 while the speed is parked for a pause
    Num savedspeed = 0;

private:
    void pull_or_park(const player* ship);
};

// The first heading of a pickup dropped at `chancemaker` pixels from the ship.
[[nodiscard]] Num first_heading(Num chancemaker);

}  // namespace quorvex
