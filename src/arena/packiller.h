#pragma once
// The Pacifism hazard: it bounces off the arena's walls and never goes away.
#include "core/world.h"

namespace quorvex {

// The bouncing hazard.
class packiller final : public Instance {
public:
    static constexpr double pace = 3;

    void create() override;
    void begin_step() override;

    Num cankill = 45;  // frames of harmless spawn-in left
    Num alphadirection = 0;
    Num spinspeed = 0;
    Num goingup = 0;
    Num scaleamount = 0;
};

}  // namespace quorvex
