#pragma once
// A pilot that plays Endless for as long as it can, the way a player would: it looks at
// the arena (the ship, the hazards, the bombs, the pickups) and answers with one frame of
// gamepad input. Its runs are recorded by the game's own recorder, so the benchmarks of
// the replay runner have long, busy runs to play back.
#include <cstdint>
#include <filesystem>
#include <string>

#include "runner/replay_runner.h"
#include "core/world.h"

namespace quorvex {

class Pilot {
public:
    // Pickups raise the hazards' speed with the multiplier (4, 5, then 6 pixels a frame):
    // the pilot collects them up to this multiplier and steers round them beyond it.
    explicit Pilot(double multiplier_cap = 150) : multiplier_cap_(multiplier_cap) {}

    // The input for the coming frame, from what the last frame left in `world`.
    InputFrame steer(World& world);

private:
    double multiplier_cap_;
    double heading_ = 0;  // the last heading flown, degrees
};

// One recorded run: the last-run replay file, and what the replay runner has to give for it.
struct PilotRun {
    std::filesystem::path file;
    std::int64_t records = 0;  // unpaused arena frames, one line group each in the file
    ReplayResult expected;
    double seconds = 0;        // wall time of flying and recording the run
};

// Flies one Endless run with the save directory `save_dir` (created if missing), the walk
// seeded with `seed`, until the ship's death has run its course or `max_frames` frames have
// been played; a run still alive then is left through the menu, as a player would leave
// it, at the first frame from then on in which nothing is about to score or be collected.
PilotRun record_endless_run(const std::filesystem::path& save_dir, unsigned seed, std::int64_t max_frames);

// Whether two results agree in everything the replay runner prints.
[[nodiscard]] bool same_result(const ReplayResult& a, const ReplayResult& b);

}  // namespace quorvex
