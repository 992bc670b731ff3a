#pragma once
// The version of the game's rules: a replay plays back to its score only under the rules
// it was played by. Every change that makes a recorded run play differently (the golden
// replays' ends, the frame probe) takes the next number; the board refuses a run posted
// under another.
namespace quorvex {

inline constexpr int rules_version = 1;

}  // namespace quorvex
