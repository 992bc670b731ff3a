#pragma once
// One frame of a replay: what the ship's step left (its image angle, direction and speed)
// and the two walk values, five numbers of a line each. Everything else in a run follows
// from these and the frame count, so they are all a replay needs.
#include "core/state.h"
#include <cstddef>

#include "platform/storage.h"

namespace quorvex {

// The most a packed replay (as a board hands one out) may weigh, and what its records may
// unpack to: about a day of play.
inline constexpr std::size_t largest_packed_replay = std::size_t{8} << 20;
inline constexpr std::size_t longest_records_bytes = std::size_t{64} << 20;

struct ReplayRecord {
    Num image_angle = 0;
    Num direction = 0;
    Num speed = 0;
    Num stepx = 0;
    Num stepy = 0;

    // What the walk can produce and a ship can do: whole walk values in their ranges and
    // finite motion. Anything else did not come from a run.
    [[nodiscard]] bool plausible() const;
};

// What the next five lines of a replay gave.
struct ReplayRead {
    enum class Outcome : unsigned char {
        taken,    // a record a run can make
        ended,    // the walk read 0: the file ran out, or a line there holds no number
        refused,  // a record no run can make: the file is damaged, or no replay at all
    };
    // The record when taken; otherwise the all-zero record that ends a playback, so that a
    // damaged file never puts a wild walk value in front of the arena.
    ReplayRecord record;
    Outcome outcome = Outcome::ended;
};

[[nodiscard]] ReplayRead read_replay_record(TextReader* file);

void write_replay_record(TextWriter& file, const ReplayRecord& r);

}  // namespace quorvex
