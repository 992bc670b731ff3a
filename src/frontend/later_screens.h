#pragma once
// The screens the main menu leads to, as far as the way in and out of them goes: each draws
// its title. What they show besides comes with each screen's own content.
#include "core/world.h"

namespace quorvex {

class gctext final : public Instance {
public:
    void draw(Canvas& canvas) const override;
};

}  // namespace quorvex
