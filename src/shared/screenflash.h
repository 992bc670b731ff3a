#pragma once
// A short white flash over the whole view. Create one anywhere to start it; it brightens
// over four frames, fades over four and removes itself.
#include "core/world.h"

namespace quorvex {

class screenflash final : public Instance {
public:
    void create() override;
    void before_draw() override;
    void draw(Canvas& canvas) const override;

    Num fadeIn = 1;
};

}  // namespace quorvex
