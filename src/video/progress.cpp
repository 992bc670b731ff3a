/*
 * Turns a count of finished frames into one line of text and limits how often a caller redraws it,
 * with the pace averaged since construction.
 */
#include "video/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorvex {

Progress::Progress(std::int64_t total_frames, Clock clock)
    : total_(std::max<std::int64_t>(1, total_frames)), clock_(std::move(clock)), started_(clock_()) {}

std::string Progress::line(std::int64_t done) const {
    // Keeps `filled` within 0 to 30; a count past the total would otherwise wrap the number of
    // dashes, a size_t, to a huge length.
    done = std::clamp<std::int64_t>(done, 0, total_);
    const double part = static_cast<double>(done) / static_cast<double>(total_);
    const int filled = static_cast<int>(std::floor(part * bar_width));
    std::string s(1, '[');
    s.append(static_cast<std::size_t>(filled), '#');
    s.append(static_cast<std::size_t>(bar_width - filled), '-');
    s += ']';
    char buf[96];
    std::snprintf(buf, sizeof buf, " %3d%%  %lld/%lld frames", static_cast<int>(std::floor(part * 100)),
                  static_cast<long long>(done), static_cast<long long>(total_));
    s += buf;
    if (done > 0) {
        // 1800 of 3600 frames done in 41.5 s leave 41.5 s more at that pace, rounded up to 42 and
        // shown as 0:42.
        const double elapsed = clock_() - started_;
        const auto left = static_cast<long long>(std::ceil(elapsed / static_cast<double>(done) *
                                                           static_cast<double>(total_ - done)));
        std::snprintf(buf, sizeof buf, "  %lld:%02lld left", left / 60, left % 60);
        s += buf;
    }
    return s;
}

bool Progress::due() {
    const double now = clock_();
    if (shown_ >= 0 && now - shown_ < 0.1) return false;
    shown_ = now;
    return true;
}

}  // namespace quorvex
