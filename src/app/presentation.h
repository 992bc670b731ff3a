#pragma once
// How the window shows the game: the simulation steps 30 times a second whatever happens,
// and the window presents pictures at the display's own rate, each drawn part of the way
// between the last two steps, so that motion on a 60, 120 or 144 Hz display is smooth.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace quorvex {

struct Presentation {
    bool interpolate = false;  // pictures between the steps; otherwise each step drawn once
    double rate = 30;          // presented frames a second
    bool timed = true;         // paced by the loop's own timer rather than by the display's vsync

    // From the display's refresh rate (0: it gives none), whether the renderer waits for
    // the display (vsync), the rate asked for on the command line for a display that gives
    // none, and whether interpolation was turned off. Interpolation is on wherever the
    // presents come faster than the steps.
    static Presentation choose(int display_rate, bool vsync, std::optional<int> asked_rate, bool no_interpolation);
};

// Whether the environment turns interpolation off (QUORVEX_NO_INTERPOLATION set and not "0").
[[nodiscard]] bool no_interpolation_by_environment();

// The presents' own account, apart from the steps': how many, at what rate, and how many
// reached the screen more than a present's period after they fell due. Every time is given
// by the caller.
class PresentStats {
public:
    using Clock = std::chrono::steady_clock;
    explicit PresentStats(double rate) : period_(std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(1.0 / rate))) {}
    void presented(Clock::time_point shown, Clock::time_point due);
    [[nodiscard]] std::uint64_t frames() const { return frames_; }
    [[nodiscard]] std::uint64_t late() const { return late_; }
    // Presents per second from the first to the last.
    [[nodiscard]] double rate() const;
    void print(std::FILE* out, const Presentation& p) const;

private:
    Clock::duration period_;
    std::uint64_t frames_ = 0, late_ = 0;
    Clock::time_point first_, last_;
};

}  // namespace quorvex
