#pragma once
// The hazard that chases the ship.
#include "core/world.h"

namespace quorvex {

class killer final : public Instance {
public:
    void create() override;

    Num cankill = 0;     // above 0 while spawning in: harmless
    Num givenpoints = 0; // 1 once a blast has paid for it: dying, harmless
};

}  // namespace quorvex
