/*
 * Turns pointer events on a sprite into one action and keeps the button in place as the view
 * moves. create() records the offset from the view, begin_step() reapplies it for buttons placed
 * by the view, and `touched` carries a press over to the release that calls action().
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
    // Measured from the position held at creation: x 700 with the view at 640 stays 60 pixels in.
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

void draw_focus_frame(Canvas& canvas, const TouchButton& b) {
    if (!b.sprite_index) return;
    const double x = b.x.raw(), y = b.y.raw();
    const double w = b.sprite_index->width, h = b.sprite_index->height;
    constexpr Color red{255, 40, 60};
    // Three nested frames, 3, 4 and 5 pixels outside the sprite, fade outwards at 1, 0.7 and 0.4.
    for (double k : {0.0, 1.0, 2.0})
        canvas.rect(x - 3 - k, y - 3 - k, x + w + 3 + k, y + h + 3 + k, red, 1 - k * 0.3, true);
}

}  // namespace quorvex
