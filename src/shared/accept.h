#pragma once
// Gamepad A, and on the desktop builds the Enter keys too: a player at a keyboard confirms
// with Enter wherever a gamepad player would press A.
#include "core/instance.h"

namespace quorvex {

[[nodiscard]] inline bool accept_pressed(const Instance& self) {
    const InputFrame& in = self.input();
    if (in.pad_pressed(self.app().gpi.whole(), PadButton::a)) return true;
    return is_desktop(self.platform()) &&
           (in.was_pressed(Key::enter) || in.was_pressed(Key::keypad_enter));
}

[[nodiscard]] inline bool back_pressed(const Instance& self) {
    return self.input().pad_pressed(self.app().gpi.whole(), PadButton::b);
}

}  // namespace quorvex
