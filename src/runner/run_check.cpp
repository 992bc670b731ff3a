/*
 * Judges a posted run in steps that grow more costly: the rules version and an empty replay first,
 * then unpacking under a size cap, a frame count, and last a full playback against a
 * processor-time budget. The first step that fails returns a refusal with its reason. Refusals
 * made after the playback carry its result as well, so the caller sees how far it went.
 */
#include "runner/run_check.h"

#include <algorithm>
#include <ctime>

#include "platform/zlib/packed_replay.h"
#include "shared/rules_version.h"

namespace quorvex {

namespace {

double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

RunVerdict refused(std::string reason, ReplayResult result = {}) {
    return RunVerdict{false, std::move(reason), std::move(result)};
}

}  // namespace

RunVerdict check_posted_run(const PostedRun& run, const CheckBudget& budget, const KeepGoing& keep_going) {
    if (run.rules != rules_version)
        return refused("the run was played by rules " + std::to_string(run.rules) + ", this board plays rules " +
                       std::to_string(rules_version));
    if (run.packed.empty()) return refused("no replay came with the score");
    const std::optional<std::string> records = unpack_replay(run.packed, longest_records_bytes);
    if (!records) return refused("the replay is not a whole packed replay of at most a day of play");
    // A record is five lines, so 12 newlines count as 2 frames and a partial record adds nothing
    // to the budget.
    const auto frames = static_cast<std::int64_t>(std::count(records->begin(), records->end(), '\n') / 5);
    if (frames > longest_run_frames) return refused("the replay is longer than a day of play");

    const std::function<double()> cpu = budget.cpu ? budget.cpu : thread_cpu_seconds;
    const double start = cpu();
    // With the default budget, 10,000 frames are allowed 1 + 5 = 6 seconds.
    const double allowed = budget.base_seconds + budget.seconds_per_frame * static_cast<double>(frames);
    bool over_budget = false;
    const ReplayResult played = run_replay_bytes(*records, *run.mode, PlatformKind::linux, [&] {
        // Running out of time and `keep_going` both stop the playback by returning false; this
        // flag tells them apart, so it is tested before "stopped" below.
        if (cpu() - start > allowed) over_budget = true;
        return !over_budget && (!keep_going || keep_going());
    });
    if (over_budget) return refused("the replay took longer to play than its length allows", played);
    if (played.ended == "stopped") return refused("stopped", played);
    const std::string at = " at frame " + std::to_string(played.frames);
    if (played.ended == "bad_record") return refused("the replay holds a record no ship can make" + at, played);
    if (played.ended != "death" && played.ended != "time_up")
        return refused("the replay runs out before the run ends" + at, played);
    // The score must be whole as well as equal: 1200.5 casts to 1200, and comparing back refuses
    // it even if 1200 was posted.
    const auto scored = static_cast<std::int64_t>(played.score.raw());
    if (played.score.raw() != static_cast<double>(scored) || scored != run.score)
        return refused("the replay scores " + std::to_string(scored) + ", not " + std::to_string(run.score), played);
    return RunVerdict{true, "", played};
}

}  // namespace quorvex
