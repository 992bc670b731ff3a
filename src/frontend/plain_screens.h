#pragma once
// A plain menu that stands in until the front end has its own: it starts the Endless arena.
#include "core/world.h"

namespace quorvex {

class plainmenu final : public Instance {
public:
    void step() override;
    void key_pressed(Key k) override;
    void mouse_pressed() override { world().goto_screen(Screen::game); }
    void draw(Canvas& canvas) override;
};

}  // namespace quorvex
