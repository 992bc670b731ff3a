#pragma once
// Small helpers for driving the front end's screens in tests.
#include "harness.h"

namespace quorvex::testing {

// The pointer at a point of the screen's area, given in screen coordinates.
inline Frame at_screen(const Harness& h, double sx, double sy) {
    return Frame().pointer(sx - h.world.view.x, sy - h.world.view.y);
}

// A press on an instance and a release on it, one frame each. Buttons stand by their
// top-left corner, so a point just inside it lies on every one of them.
inline void click(Harness& h, const Instance& button) {
    const double sx = button.x.raw() + 10, sy = button.y.raw() + 10;
    h.step(at_screen(h, sx, sy).touch_down());
    h.step(at_screen(h, sx, sy).touch_up());
}

template <class T>
void click(Harness& h) {
    T* button = h.world.first<T>();
    ASSERT_NE(button, nullptr);
    click(h, *button);
}

}  // namespace quorvex::testing
