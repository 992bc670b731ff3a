#pragma once
// The question the main menu's QUIT entry asks before the game ends.
#include "core/world.h"

namespace quorvex {

class quitconfirmcontrol final : public Instance {
public:
    void create() override;
    void step() override;
    void draw(Canvas& canvas) const override;
};

}  // namespace quorvex
