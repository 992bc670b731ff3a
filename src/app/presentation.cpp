/*
 * Picks a pace for presenting from the display's rate or the asked one, then tallies presents
 * against their due times, so the achieved rate can be printed beside the target.
 */
#include "app/presentation.h"

#include <cstdlib>
#include <cstring>

namespace quorvex {

Presentation Presentation::choose(int display_rate, bool vsync, std::optional<int> asked_rate, bool no_interpolation) {
    Presentation p;
    if (no_interpolation) return p;
    // A known display rate wins: 144 with 60 asked gives 144.
    if (display_rate > 0) {
        p.rate = display_rate;
        p.timed = !vsync;
    } else if (asked_rate && *asked_rate > 0) {
        p.rate = *asked_rate;
    }
    p.interpolate = p.rate > 30;
    // At 30 or below everything returns to the defaults, so a 24 Hz display under vsync still gets
    // rate 30 and the timer.
    if (!p.interpolate) p = Presentation{};
    return p;
}

bool no_interpolation_by_environment() {
    const char* v = std::getenv("QUORVEX_NO_INTERPOLATION");
    // An empty value counts as unset.
    return v && *v && std::strcmp(v, "0") != 0;
}

void PresentStats::presented(Clock::time_point shown, Clock::time_point due) {
    if (frames_ == 0) first_ = shown;
    last_ = shown;
    ++frames_;
    if (shown - due > period_) ++late_;
}

double PresentStats::rate() const {
    if (frames_ < 2) return 0;
    // Counts gaps, not presents: 61 presents across one second give 60.
    return static_cast<double>(frames_ - 1) / std::chrono::duration<double>(last_ - first_).count();
}

void PresentStats::print(std::FILE* out, const Presentation& p) const {
    std::fprintf(out, "present stats: presented %llu rate %.1f late %llu target %.1f %s%s\n",
                 static_cast<unsigned long long>(frames_), rate(), static_cast<unsigned long long>(late_), p.rate,
                 p.interpolate ? "interpolated" : "one-per-step", p.timed ? " timer" : " vsync");
    std::fflush(out);
}

}  // namespace quorvex
