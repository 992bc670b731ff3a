#pragma once
// Plain screens that stand in until the front end has its own: a menu that starts the
// Endless arena, and a result screen that shows the score.
#include "core/world.h"

namespace quorvex {

class plainmenu final : public Instance {
public:
    void step() override;
    void key_pressed(Key k) override;
    void mouse_pressed() override { world().goto_screen(Screen::game); }
    void draw(Canvas& canvas) override;
};

class plaingameover final : public Instance {
public:
    void step() override;
    void key_pressed(Key k) override;
    void mouse_pressed() override { world().goto_screen(Screen::game); }
    void draw(Canvas& canvas) override;
};

}  // namespace quorvex
