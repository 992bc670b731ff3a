#include "arena/walk.h"

#include <utility>

#include <cmath>

namespace quorvex {

namespace {
bool heads(Random& random) { return random.uniform(10) >= 5; }
bool even(Num v) { return std::fmod(std::fabs(v.raw()), 2.0) < 0.5; }
}  // namespace

void walk_advance(RunState& run, Random& random) {
    if (run.stepx < 100) {
        run.stepx += 1;
        if (run.stepx < 98) {
            // At 2 a heads would reach 0, which marks the end of a replay file.
            if (heads(random)) {
                if (run.stepx != 2) run.stepx -= 2;
            } else {
                run.stepx += 2;
            }
        }
    } else {
        run.stepx = 1;
    }

    if (run.stepy < 97) {
        run.stepy += 3;
        // The net step is +1 or +5, so stepy climbs until it wraps: 94 becomes 95 or 99.
        if (run.stepy < 98) run.stepy += heads(random) ? -2 : 2;
    } else {
        run.stepy = 1;
    }
}

namespace {

// The one or two values a step of the walk leaves, by the rules of walk_advance: the first
// for heads, the second for tails (the same where no coin is tossed).
std::pair<Num, Num> next_stepx(Num x) {
    if (!(x < 100)) return {1, 1};
    const Num up = x + 1;
    if (!(up < 98)) return {up, up};
    return {up == 2 ? up : up - 2, up + 2};
}
std::pair<Num, Num> next_stepy(Num y) {
    if (!(y < 97)) return {1, 1};
    const Num up = y + 3;
    if (!(up < 98)) return {up, up};
    return {up - 2, up + 2};
}

}  // namespace

bool walk_follows(Num from_x, Num from_y, Num x, Num y) {
    const auto [xh, xt] = next_stepx(from_x);
    const auto [yh, yt] = next_stepy(from_y);
    return (x == xh || x == xt) && (y == yh || y == yt);
}

WalkPoint walk_point(const RunState& run) {
    // For stepx 50 and stepy 25 this gives (1040, 560).
    if (even(run.stepx)) return {672 + 736 * (run.stepx * 0.01), 464 + 384 * (run.stepy * 0.01)};
    return {672 + 736 * (run.stepy * 0.01), 464 + 384 * (run.stepx * 0.01)};
}

Num walk_angle(const RunState& run) { return 359 * (run.stepx * 0.01); }

}  // namespace quorvex
