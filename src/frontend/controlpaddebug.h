#pragma once
// The gamepad watcher: chooses the gamepad the whole game listens to, looks for another one
// when it goes away, starts every visit to its screen with the selector on the first entry,
// and tells the player which buttons do what here.
#include "core/world.h"

namespace quorvex {

class controlpaddebug final : public Instance {
public:
    void create() override;
    void step() override;
    void draw(Canvas& canvas) const override;

    Num tryconnect = 0;
};

}  // namespace quorvex
