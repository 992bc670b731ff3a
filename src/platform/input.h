#pragma once
// One frame of input, as the platform saw it. The World never asks the OS anything: it
// reads this record, which a test can script as easily as SDL can fill it.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>

namespace quorvex {

enum class Key : std::uint8_t {
    w, a, s, d,
    up, down, left, right,
    escape, backspace, enter, keypad_enter, space,
    v,      // the Theatre's "write this replay as a video"
    other,  // any key the game has no rule for: it still counts as "a key is held"
    count
};

enum class PadButton : std::uint8_t { a, b, start, y, count };

struct GamepadState {
    bool connected = false;
    std::bitset<static_cast<std::size_t>(PadButton::count)> pressed;   // went down this frame
    std::bitset<static_cast<std::size_t>(PadButton::count)> released;  // went up this frame
    std::bitset<static_cast<std::size_t>(PadButton::count)> held;
    double left_x = 0;  // -1 .. 1, positive to the right
    double left_y = 0;  // -1 .. 1, positive down
};

// What the platform's text entry (platform/text_entry.h) took in during one frame.
struct Typing {
    std::string text;    // UTF-8, in the order typed
    int backspaces = 0;  // presses of Backspace, and its repeats while held
    bool enter = false;
    bool escape = false;
};

struct InputFrame {
    static constexpr int pad_slots = 4;
    using KeySet = std::bitset<static_cast<std::size_t>(Key::count)>;

    KeySet held;
    KeySet pressed;
    KeySet released;
    bool any_key_held = false;  // any key at all, including ones with no rule

    // The pointer (mouse, or the first touch) in view pixels: (0, 0) is the view's top-left.
    double pointer_x = 0;
    double pointer_y = 0;
    bool pointer_held = false;
    bool pointer_pressed = false;
    bool pointer_released = false;

    std::array<GamepadState, pad_slots> pads{};

    // The game's window lost the keyboard to another window in this frame.
    bool focus_lost = false;

    Typing typing;  // empty unless the text entry is on

    [[nodiscard]] bool is_held(Key k) const { return held.test(static_cast<std::size_t>(k)); }
    [[nodiscard]] bool was_pressed(Key k) const { return pressed.test(static_cast<std::size_t>(k)); }
    [[nodiscard]] bool was_released(Key k) const { return released.test(static_cast<std::size_t>(k)); }

    // A slot that names no connected gamepad reads 0 on every axis and reports no button.
    [[nodiscard]] const GamepadState& pad(int slot) const {
        static const GamepadState none{};
        if (slot < 0 || slot >= pad_slots || !pads[static_cast<std::size_t>(slot)].connected) return none;
        return pads[static_cast<std::size_t>(slot)];
    }
    [[nodiscard]] bool pad_pressed(int slot, PadButton b) const {
        return pad(slot).pressed.test(static_cast<std::size_t>(b));
    }
    [[nodiscard]] bool pad_released(int slot, PadButton b) const {
        return pad(slot).released.test(static_cast<std::size_t>(b));
    }
    [[nodiscard]] bool pad_connected(int slot) const { return pad(slot).connected; }

    void press(Key k) {
        held.set(static_cast<std::size_t>(k));
        pressed.set(static_cast<std::size_t>(k));
        any_key_held = true;
    }
    void hold(Key k) {
        held.set(static_cast<std::size_t>(k));
        any_key_held = true;
    }
    void release(Key k) { released.set(static_cast<std::size_t>(k)); }
};

}  // namespace quorvex
