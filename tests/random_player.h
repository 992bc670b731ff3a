#pragma once
// A player who does anything: keys and gamepad buttons held and let go at random, the
// pointer wandering and clicking, the stick pushed every way, and now and then a jump to
// another screen so that every screen of the table gets its share. The same seed plays the
// same game.
#include <array>
#include <cstdint>
#include <random>

#include "harness.h"

namespace quorvex::testing {

class RandomPlayer {
public:
    explicit RandomPlayer(std::uint64_t seed) : rng_(seed) {}

    // The input of the next frame; `jump` is set to the screen to go to, if any.
    InputFrame next(std::optional<Screen>& jump) {
        InputFrame in;
        for (int k = 0; k < static_cast<int>(Key::count); ++k) {
            const auto key = static_cast<Key>(k);
            bool& down = keys_[static_cast<std::size_t>(k)];
            // Movement keys are held for a while, the others tapped.
            const double change = k <= static_cast<int>(Key::d) ? 0.05 : 0.02;
            if (chance(change)) {
                down = !down;
                if (down) in.press(key);
                else in.release(key);
            } else if (down) {
                in.hold({key});
            }
        }
        in.any_key_held = in.held.any();

        px_ = std::clamp(px_ + normal_(rng_) * 40, -20.0, 874.0);
        py_ = std::clamp(py_ + normal_(rng_) * 40, -20.0, 500.0);
        if (chance(0.02)) {  // a jump of the pointer, as a touch elsewhere
            px_ = uniform(0, 854);
            py_ = uniform(0, 480);
        }
        in.pointer_x = px_;
        in.pointer_y = py_;
        if (chance(pointer_down_ ? 0.1 : 0.05)) {
            pointer_down_ = !pointer_down_;
            (pointer_down_ ? in.pointer_pressed : in.pointer_released) = true;
        }
        in.pointer_held = pointer_down_;

        // The gamepad comes and goes now and then.
        if (chance(0.001)) pad_connected_ = !pad_connected_;
        GamepadState& pad = in.pads[0];
        pad.connected = pad_connected_;
        if (pad_connected_) {
            if (chance(0.03)) {
                stick_x_ = uniform(-1, 1);
                stick_y_ = uniform(-1, 1);
            }
            pad.left_x = stick_x_;
            pad.left_y = stick_y_;
            for (int b = 0; b < static_cast<int>(PadButton::count); ++b) {
                bool& down = buttons_[static_cast<std::size_t>(b)];
                if (chance(0.03)) {
                    down = !down;
                    (down ? pad.pressed : pad.released).set(static_cast<std::size_t>(b));
                }
            }
        }

        jump.reset();
        if (chance(1.0 / 1500)) {
            jump = static_cast<Screen>(next_screen_);
            next_screen_ = (next_screen_ + 1) % static_cast<int>(Screen::count);
        }
        return in;
    }

private:
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }

    std::mt19937_64 rng_;
    std::normal_distribution<double> normal_{0, 1};
    std::array<bool, static_cast<std::size_t>(Key::count)> keys_{};
    std::array<bool, static_cast<std::size_t>(PadButton::count)> buttons_{};
    double px_ = 427, py_ = 240;
    bool pointer_down_ = false;
    bool pad_connected_ = true;
    double stick_x_ = 0, stick_y_ = 0;
    int next_screen_ = 1;  // the boot screen only ever runs first
};

// Plays `frames` frames of the random player on a booted harness.
template <class EachFrame>
void play_randomly(Harness& h, std::uint64_t seed, long frames, EachFrame&& each) {
    RandomPlayer player(seed);
    std::optional<Screen> jump;
    for (long f = 0; f < frames; ++f) {
        const InputFrame in = player.next(jump);
        if (jump) h.world.goto_screen(*jump);
        h.world.frame(in);
        each(f);
    }
}

}  // namespace quorvex::testing
