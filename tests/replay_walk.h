#pragma once
// Replay files written by hand carry the walk a real ship makes: a playback ends at the
// first record whose walk values are not one coin step on from the ones before, and every
// new ship starts its walk at 1, 1.
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "arena/walk.h"
#include "core/random.h"
#include "core/state.h"

namespace quorvex::testing {

struct WalkStep {
    double stepx = 1, stepy = 1;
};

// The walk values of a run's first n unpaused frames, as the ship's own walk advance makes
// them from 1, 1 with the coins of a generator seeded `seed`.
inline std::vector<WalkStep> honest_walk(int n, std::uint64_t seed = 5) {
    RunState run;
    run.stepx = 1;
    run.stepy = 1;
    Random coins;
    coins.seed(seed);
    std::vector<WalkStep> out;
    out.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i) {
        walk_advance(run, coins);
        out.push_back({run.stepx.raw(), run.stepy.raw()});
    }
    return out;
}

// Frame k (from 0) of honest_walk's run.
inline WalkStep walk_at(int k) { return honest_walk(k + 1).back(); }

// A number's line, in the shortest text that reads back as the number.
inline std::string number_line(double v) {
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr) + "\n";
}

// The two walk lines that end a record.
inline std::string walk_lines(WalkStep w) { return number_line(w.stepx) + number_line(w.stepy); }

// One record: the ship's image angle, direction and speed, then the walk.
inline std::string record_lines(double image_angle, double direction, double speed, WalkStep w) {
    return number_line(image_angle) + number_line(direction) + number_line(speed) + walk_lines(w);
}

// Standing-still records carrying the given walk values, one record each.
inline std::string still_records_of(const std::vector<WalkStep>& walk) {
    std::string s;
    for (const WalkStep& w : walk) s += record_lines(0, 0, 0, w);
    return s;
}

// Records for frames first to first + n - 1 of honest_walk's run, the ship standing still.
inline std::string still_records(int n, int first = 0) {
    const std::vector<WalkStep> walk = honest_walk(first + n);
    return still_records_of({walk.begin() + first, walk.end()});
}

}  // namespace quorvex::testing
