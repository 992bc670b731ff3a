#pragma once
// Plays a replay file headless through the game's own rules, as fast as the machine goes:
// the tool behind `quorvex --replay`, the tests of recorded runs and the score checks of
// the board service.
#include <cstdint>
#include <functional>
#include <memory>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/world.h"
#include "shared/mode_table.h"
#include "shared/replay_record.h"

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

// Notes that the ship's playback refused a record. Its end step follows the ship's step,
// which reads the frame's record; the arena ends with that frame.
class recordcheck final : public Instance {
public:
    explicit recordcheck(bool& refused) : refused_(refused) {}
    void end_step() override;

private:
    bool& refused_;
};

struct ReplayResult {
    const ModeInfo* mode = nullptr;
    // Frames played in the arena, the last one included: with "replay_end" the frame that
    // found no record, with "bad_record" the frame whose record was refused.
    std::int64_t frames = 0;
    Num score = 0;
    Num multiplier = 1;
    std::int64_t kills = 0;
    // "death": the ship's death countdown ended, or the file ran out on a dead ship whose
    // countdown the player cut short (Endless, Pacifism); "time_up": the Rush clock ran
    // out, and the ship's countdown after it ended or the file ran out during it (a tap
    // cut it short); "replay_end": the file ran out, or a walk value read 0, before the
    // run ended; "bad_record": a record no run can make (a walk value out of its range or
    // not whole, a value that is not finite, a line too long to be one of a replay), or one
    // no ship could make where it stood (a speed below 0 or above 7, a direction outside
    // [0, 360), a motion the border rule would turn, a walk not one coin step on);
    // "stopped": the caller's keep_going ended the playback first.
    std::string ended;
};

// Where a playback's records come from, opened afresh whenever the arena asks for them.
using RecordSource = std::function<std::unique_ptr<TextReader>()>;
// Asked every 256 frames; false stops the playback where it is: "ended" is "stopped".
using KeepGoing = std::function<bool()>;

// A replay played in the mode's arena, a step at a time, with the save file in memory and
// nothing written: what the runner does as fast as it can, and what a program that shows
// the playback does with a canvas and a sound of its own, drawing after each step. The
// services must outlive it; Storage, System and the screens are its own.
class ReplayPlayback {
public:
    // The World is booted and waits for `enter_arena`, so that a caller can set up
    // `world().app` (the window's size, say) as the menu would have left it.
    ReplayPlayback(RecordSource source, const ModeInfo& mode, PlatformKind kind, Canvas& canvas, Audio& audio,
                   Display& display);
    // The records of a file; null when it cannot be opened for reading (absent, a
    // directory, no permission).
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
    // One frame of the game; it draws nothing.
    void step();
    // Frames played so far.
    [[nodiscard]] std::int64_t frames() const;
    [[nodiscard]] World& world();
    // The run as it ended once `over()`; before, as it stands, "ended" being "stopped".
    [[nodiscard]] ReplayResult result() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// Where a replay file's records come from: a plain file as the game writes it, read as it
// plays, or a packed one as a board hands it out, unpacked once and whole. Nothing when the
// file cannot be read, or is packed and does not unpack within its bounds.
[[nodiscard]] std::optional<RecordSource> records_of_file(const std::string& path);

[[nodiscard]] ReplayResult run_playback(const RecordSource& source, const ModeInfo& mode, PlatformKind kind,
                                        const KeepGoing& keep_going = {});
// The records held in memory (a replay sent to the board, or one downloaded from it).
[[nodiscard]] ReplayResult run_replay_bytes(const std::string& records, const ModeInfo& mode, PlatformKind kind,
                                            const KeepGoing& keep_going = {});
// Null when the file cannot be opened for reading (absent, a directory, no permission).
[[nodiscard]] std::optional<ReplayResult> run_replay(const std::string& path, const ModeInfo& mode,
                                                     PlatformKind kind);

[[nodiscard]] std::string to_json(const ReplayResult& r);

// The whole of `quorvex --replay FILE --mode M`: the JSON line on `out` and 0, or one line
// on `err` and 2.
int replay_command(const std::string& path, std::string_view mode_id, PlatformKind kind,
                   std::ostream& out, std::ostream& err);

}  // namespace quorvex
