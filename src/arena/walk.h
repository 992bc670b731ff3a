#pragma once
// The spawn walk: two small counters that the ship moves by a coin toss once per unpaused
// frame. They are the only chance in the arena that touches play, which is what lets a
// replay reproduce a run from the walk and the ship's motion alone.
#include "core/random.h"
#include "core/state.h"

namespace quorvex {

// One step of the walk, `stepx` first.
void walk_advance(RunState& run, Random& random);

struct WalkPoint {
    Num x, y;
};
// Whether (x, y) is one of the pairs that one step of the walk can make from (from_x,
// from_y): a replay's walk comes from the file, and a file whose walk jumps did not come
// from a run.
bool walk_follows(Num from_x, Num from_y, Num x, Num y);
// The arena point the walk selects now; the two forms alternate with `stepx`'s parity.
WalkPoint walk_point(const RunState& run);
// 359 x stepx x 0.01 degrees.
Num walk_angle(const RunState& run);

}  // namespace quorvex
