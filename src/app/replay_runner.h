#pragma once
// Plays a replay file headless through the game's own rules, as fast as the machine goes:
// the tool behind `quorvex --replay`, the tests of recorded runs and the score checks of
// the board service.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/world.h"
#include "shared/mode_table.h"

namespace quorvex {

// Counts the hazards blasted in the arena it stands in. Its end step follows the frame's
// collisions, so the kills of a run's last frame count too.
// The total lives outside the arena, which takes the counter with it when it ends.
class killcounter final : public Instance {
public:
    explicit killcounter(std::int64_t& total) : total_(total) {}
    void end_step() override;

private:
    std::int64_t& total_;
    std::vector<std::uint64_t> counted_;  // the blasted hazards still dying, counted once
};

struct ReplayResult {
    const ModeInfo* mode = nullptr;
    std::int64_t frames = 0;  // frames played in the arena, the last one included
    Num score = 0;
    Num multiplier = 1;
    std::int64_t kills = 0;
    // "replay_end": the file ran out (or held a record no run can make); "death": the ship's
    // death countdown ended, or the file ran out on a dead ship whose countdown the player
    // cut short (Endless, Pacifism); "time_up": the Rush clock ran out.
    std::string ended;
};

// A replay file played in the mode's arena, a step at a time, with the save file in memory
// and nothing written: what the runner does as fast as it can, and what a program that
// shows the playback does with a canvas and a sound of its own. The services must outlive
// it; Storage, System and the screens are its own.
class ReplayPlayback {
public:
    // Null when the file cannot be opened for reading (absent, a directory, no permission).
    // The World is booted and waits for `enter_arena`, so that a caller can set up
    // `world().app` (the window's size, say) as the menu would have left it.
    [[nodiscard]] static std::unique_ptr<ReplayPlayback> open(const std::string& path, const ModeInfo& mode,
                                                              PlatformKind kind, Canvas& canvas, Audio& audio,
                                                              Display& display);
    ~ReplayPlayback();
    ReplayPlayback(const ReplayPlayback&) = delete;
    ReplayPlayback& operator=(const ReplayPlayback&) = delete;

    // Enters the arena in playback, as a Theatre button does.
    void enter_arena();
    // True once the playback has left the arena: the result is then known.
    [[nodiscard]] bool over() const;
    // One frame of the game.
    void step();
    [[nodiscard]] World& world();
    // The run as it ended; valid once `over()`.
    [[nodiscard]] ReplayResult result() const;

private:
    struct Parts;
    explicit ReplayPlayback(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

// Null when the file cannot be opened for reading (absent, a directory, no permission).
[[nodiscard]] std::optional<ReplayResult> run_replay(const std::string& path, const ModeInfo& mode,
                                                     PlatformKind kind);

[[nodiscard]] std::string to_json(const ReplayResult& r);

// The whole of `quorvex --replay FILE --mode M`: the JSON line on `out` and 0, or one line
// on `err` and 2.
int replay_command(const std::string& path, std::string_view mode_id, PlatformKind kind,
                   std::ostream& out, std::ostream& err);

}  // namespace quorvex
