#pragma once
// A plain result screen that stands in until the game-over screens have their own.
#include "core/world.h"

namespace quorvex {

class plaingameover final : public Instance {
public:
    void step() override;
    void key_pressed(Key k) override;
    void mouse_pressed() override { world().goto_screen(Screen::game); }
    void draw(Canvas& canvas) override;
};

}  // namespace quorvex
