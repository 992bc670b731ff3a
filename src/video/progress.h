#pragma once
// The progress line that a video being written shows on a terminal: a bar, the percent,
// the frames and the time still to go, reckoned from the pace so far.
#include <cstdint>
#include <functional>
#include <string>

namespace quorvex {

class Progress {
public:
    using Clock = std::function<double()>;  // seconds, never going back

    Progress(std::int64_t total_frames, Clock clock);
    // "[##########----------]  50%  1800/3600 frames  0:42 left"; the time left is left out
    // until a frame is done.
    [[nodiscard]] std::string line(std::int64_t done) const;
    // Whether a line is due: the first, then a tenth of a second after the last one shown.
    [[nodiscard]] bool due();

    static constexpr int bar_width = 30;

private:
    std::int64_t total_;
    Clock clock_;
    double started_;
    double shown_ = -1;
};

}  // namespace quorvex
