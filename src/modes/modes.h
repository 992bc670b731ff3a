#pragma once
// The run controllers and the Rush clock, as far as the arena's kinds ask for them: which
// one stands in the screen tells every kind which mode runs.
#include "core/world.h"

namespace quorvex {

// The Rush clock.
class timer final : public Instance {
public:
    Num timeup = 0;  // 1 once the two minutes have run out
};

// The Pacifism run controller.
class pacenergymonitor final : public Instance {};

}  // namespace quorvex
