#pragma once
// The Endless run controller.
#include "modes/runcontroller.h"

namespace quorvex {

class energymonitor final : public RunController {
public:
    static const RunRules rules;
    energymonitor() : RunController(rules, hscore, normplays) {}

    Num hscore = 0;     // the stored Endless best, as it stood when the run began
    Num normplays = 0;  // Endless runs played, this one included
};

}  // namespace quorvex
