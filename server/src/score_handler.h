#pragma once
// One request to the score handler, from its query to its reply, with no socket in sight:
// the HTTP server, the tests and the fuzzer all come through here.
//
//   ?tagid=TAG&player=NAME&score=N   keeps NAME's best score on TAG's board -> {"ok":true}
//                                     (also with &rules=V, and with the run's replay as the
//                                     body: both are taken and not read)
//   ?tagid=TAG&getscore=10           the ten best of TAG's board, best first -> JSON array
//
// Refusals are plain text: 400 a query of neither form, a bad name or score; 403 a tag of
// no board; 429 an address that floods.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "board_store.h"
#include "flood_gate.h"

namespace quorvex::board {

// Decoded query keys and values (the same type as httplib::Params).
using Query = std::multimap<std::string, std::string>;

struct Reply {
    int status;
    std::string body;
    std::string content_type;
};

inline constexpr std::size_t max_name_chars = 32;
inline constexpr std::int64_t max_score = std::int64_t{1} << 53;  // doubles are exact below
inline constexpr int max_rows = 10;

// A name is refused when empty, not UTF-8, longer than 32 characters or holding a control
// character; any other name is kept exactly as sent.
[[nodiscard]] bool valid_name(std::string_view name);
// Only the digits of a whole number from 0 to `max` (no sign, point or space).
[[nodiscard]] bool parse_whole(std::string_view text, std::int64_t max, std::int64_t& out);

// Splits and percent-decodes a raw query string the way the HTTP server does.
[[nodiscard]] Query parse_query(const std::string& raw);

class ScoreHandler {
public:
    // Learns the boards' tags once: they never change while the service runs.
    ScoreHandler(BoardStore& store, FloodGate& gate);

    [[nodiscard]] Reply handle(const Query& query, const std::string& peer, Clock::time_point now);

private:
    [[nodiscard]] Reply post_score(std::int64_t board, const Query& query);
    [[nodiscard]] Reply best(std::int64_t board, const Query& query);

    BoardStore& store_;
    FloodGate& gate_;
    std::unordered_map<std::string, std::int64_t> board_of_tag_;
};

}  // namespace quorvex::board
