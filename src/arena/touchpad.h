#pragma once
// The on-screen touch pad (its spawner, the base and the knob) and the in-game menu button.
#include "core/world.h"

namespace quorvex {

// Puts the pad down under the finger and takes it away when the finger lifts.
class ctrlspawner final : public Instance {
public:
    void create() override;
    void mouse_pressed() override;
    void mouse_released() override;
};

// The pad's base: it keeps its place on the screen, not in the arena.
class backpad final : public Instance {
public:
    void create() override;
    void step() override;

    Num xsavepos = 0, ysavepos = 0;  // relative to the view's top-left
};

// The knob: follows the finger, never further than its travel from the base.
class toppad final : public Instance {
public:
    void create() override;
    void step() override;
};

// Largest distance of the knob from the base, and so the distance that gives full speed.
[[nodiscard]] Num knob_travel(const AppState& app);

// Leaves the run for the main menu. It lives only while the arena is paused.
class menuingame final : public Instance {
public:
    // Where it stands on the screen: under the HUD's multiplier.
    static constexpr double view_x = 16;
    static constexpr double view_y = 60;

    void create() override;
    void begin_step() override;
    void step() override;
    void mouse_pressed_on() override;
    void mouse_leave() override;
    void mouse_released_on() override;

    Num touched = 0;  // 1 while a press that began on the button lasts
};

// Shows the in-game menu button whenever the arena is paused, in replays too, so that a
// player with nothing but a finger or a mouse can always leave a paused run.
class menuingamespawner final : public Instance {
public:
    void end_step() override;
};

}  // namespace quorvex
