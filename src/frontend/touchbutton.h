#pragma once
// Every touch button of the game works the same way: a press on it arms it and shows the
// pressed look, leaving it disarms it, and only a release on an armed button acts. So a
// thumb that lands on the wrong button can always slide away.
#include "core/world.h"
#include "frontend/keyfocus.h"

namespace quorvex {

// The touch-button pattern; a button kind gives its image, its placement and its action.
class TouchButton : public Instance, public Focusable {
public:
    enum class Placement {
        layout,  // stands where it was created
        view,    // keeps its place relative to the view's top-left
        bottom,  // keeps its x and stands 85 pixels above the view's bottom
    };

    TouchButton(const SpriteInfo& image, Placement placement);

    void create() override;
    void begin_step() override;
    void mouse_pressed_on() override;
    void mouse_leave() override;
    void mouse_released_on() override;

    // Acts as a release on the armed button does: for the keys and the gamepad where a
    // screen lets them press its buttons.
    void activate() {
        image_index = 0;
        action();
    }

    // The keys' frame goes round the button's image; Enter or A presses it.
    [[nodiscard]] FocusBox focus_box() const override;
    void focus_accept() override { activate(); }

    Num touched = 0;

protected:
    virtual void action() = 0;

private:
    const SpriteInfo& image_;
    Placement placement_;
    Num view_dx_ = 0, view_dy_ = 0;
};
// The pattern's name before it was written as one.
using touchbutton = TouchButton;

}  // namespace quorvex
