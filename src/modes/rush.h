#pragma once
// Rush: two minutes on the clock. A death costs the three seconds of the death countdown,
// then the ship comes back at the centre with the space around it cleared.
#include <string>

#include "core/world.h"

namespace quorvex {

// The Rush clock. Its presence is what tells the other kinds that Rush runs.
class timer final : public Instance {
public:
    void create() override;
    void step() override;
    void draw(Canvas& canvas) override;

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
