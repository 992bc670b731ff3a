/*
 * Turns pointer events into a button's action through the touched flag, with image frames 0 and 1
 * as its normal and pressed looks, and re-places the button before each step.
 */
#include "frontend/touchbutton.h"

#include "frontend/layout.h"

namespace quorvex {

TouchButton::TouchButton(const SpriteInfo& image, Placement placement)
    : image_(image), placement_(placement) {}

void TouchButton::create() {
    sprite_index = &image_;
    pointer_events = true;
    touched = 0;
    image_index = 0;
    image_speed = 0;
    // The offset is taken once, so x and y must be set before this runs: created at x 700 with the
    // view at 100, a view-placed button keeps 600 and moves to 750 when the view reaches 150.
    view_dx_ = x - world().view.x;
    view_dy_ = y - world().view.y;
}

void TouchButton::begin_step() {
    const ViewRect& v = world().view;
    switch (placement_) {
        case Placement::layout: break;
        case Placement::view:
            x = v.x + view_dx_;
            y = v.y + view_dy_;
            break;
        case Placement::bottom: y = v.y + v.h - bottom_row_rise; break;
    }
}

void TouchButton::mouse_pressed_on() {
    touched = 1;
    image_index = 1;
}

void TouchButton::mouse_leave() {
    touched = 0;
    image_index = 0;
}

void TouchButton::mouse_released_on() {
    if (!touched.on()) return;
    image_index = 0;
    action();
}

FocusBox TouchButton::focus_box() const {
    if (!sprite_index) return {x.raw(), y.raw(), x.raw(), y.raw()};
    const double left = x.raw() - sprite_index->origin_x, top = y.raw() - sprite_index->origin_y;
    return {left, top, left + sprite_index->width, top + sprite_index->height};
}

}  // namespace quorvex
