#pragma once
// Rush: two minutes on the clock. A death costs the three seconds of the death countdown,
// then the ship comes back at the centre with the space around it cleared.
#include <string>

#include "core/world.h"
#include "modes/runcontroller.h"

namespace quorvex {

// The Rush run controller: Endless's, keeping its own best and play count. The clock in
// the HUD is the `timer`'s to draw.
class rushenergymonitor final : public RunController {
public:
    static const RunRules rules;
    rushenergymonitor() : RunController(rules, hscore, rushplays) {}

    Num hscore = 0;     // the stored Rush best, as it stood when the run began
    Num rushplays = 0;  // Rush runs played, this one included
};

// The Rush clock. It shows its `timeup` to the arena's kinds in the run state.
class timer final : public Instance {
public:
    void create() override;
    void step() override;
    void before_draw() override;
    void draw(Canvas& canvas) const override;

    Num secondsleft = 3600;  // frames of play left
    Num seconds = 0, minutes = 0;
    Num timeup = 0;  // 1 once the two minutes have run out
};

// "m:ss" for the frames left, the seconds rounded half to even: 2:00 at the start, 0:00 at
// the end.
std::string clock_text(Num secondsleft);

// Brings the ship back at the arena centre when its death countdown asks for it.
class rushdeathcontroller final : public Instance {
public:
    // What a respawn clears around the ship, measured from its new position.
    static constexpr double clearing = 160;
    void begin_step() override;
};

}  // namespace quorvex
