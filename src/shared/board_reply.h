#pragma once
// Reads the score board's answer to "the ten best": a JSON array, best first, of
// {"player": text, "score": whole number}, each row perhaps with "verified" (whether the
// board played the run back to its score) and "replay" (the number under which the board
// serves the run, or null). The reply comes from a server the player may not control, so
// a list of any other shape is no list at all and leaves the table as it was; a board
// without the two keys reads as unverified rows without replays.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

struct BoardRow {
    std::string player;
    double score = 0;
    bool verified = false;               // only a true "verified" makes it so
    std::optional<std::int64_t> replay;  // a whole "replay" from 0 to 2^53; anything else is none
};

inline constexpr std::size_t board_rows = 10;           // the table shows this many
inline constexpr std::size_t board_reply_limit = 65536;  // bytes; a real answer is under 1 KB
inline constexpr std::size_t board_name_limit = 32;      // characters kept of a name
inline constexpr double board_score_limit = 9007199254740992.0;  // 2^53: every whole number up to it is exact

// The rows of a well-formed list, at most `board_rows` of them (the first ones); nothing
// for any other text. Control characters are taken out of names and a name keeps its
// first `board_name_limit` characters, so a row always draws as one short line.
[[nodiscard]] std::optional<std::vector<BoardRow>> read_board_reply(std::string_view body);

}  // namespace quorvex
