#pragma once
// Whether a posted run is one the game's rules play to its score: what a verified board
// asks of every best it keeps. The run's records are played headless through the same
// World as any playback; only a run that ends as a finished run of its mode (the ship's
// death, the Rush clock's end) with exactly the posted score passes.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runner/replay_runner.h"

namespace quorvex {

struct PostedRun {
    const ModeInfo* mode = nullptr;
    std::int64_t score = 0;
    int rules = 0;            // the rules version the game that played it says
    std::string_view packed;  // its records, packed as the game sends them
};

struct RunVerdict {
    bool accepted = false;
    std::string reason;  // one line when refused
    ReplayResult result;  // the playback, as far as it went
};

// A day of frames: the longest run a board takes.
inline constexpr std::int64_t longest_run_frames = 30LL * 60 * 60 * 24;

// The processor time a check may take: a second, and 500 microseconds a frame of the run.
// A playback's frames cost 35 to 60 microseconds on a quick machine that is busy, more
// late in a long run: an honest run refused for a slow or loaded service is worse than
// a long check, so the budget leaves some ten times that. Seconds, as `cpu` counts them.
struct CheckBudget {
    double base_seconds = 1.0;
    double seconds_per_frame = 500e-6;
    std::function<double()> cpu;  // the checking thread's processor time; the real one if empty
};

// Plays the run; `keep_going` (when given) is asked along the way, and a false ends the
// check unjudged ("stopped").
[[nodiscard]] RunVerdict check_posted_run(const PostedRun& run, const CheckBudget& budget = {},
                                          const KeepGoing& keep_going = {});

}  // namespace quorvex
