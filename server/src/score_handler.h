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
// no board; 429 an address that floods; 503 a post that cannot be kept now (the database
// is read-only, or was deleted or replaced under the service).
//
// A read is answered at once from the board's ready reply. A post is answered once its
// commit is on the disk, later and from the committing thread.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "store.h"
#include "flood_gate.h"
#include "group_commit.h"
#include "player_name.h"
#include "ready_boards.h"

namespace quorvex::board {

// Decoded query keys and values, in the order they came.
using Query = std::multimap<std::string, std::string>;

struct Reply {
    int status;
    std::string body;
    std::string content_type;
};

inline constexpr std::int64_t max_score = std::int64_t{1} << 53;  // doubles are exact below

// Only the digits of a whole number from 0 to `max` (no sign, point or space).
[[nodiscard]] bool parse_whole(std::string_view text, std::int64_t max, std::int64_t& out);

// Splits a raw query string at '&' and '=' and decodes each key and value ('+' is a space,
// %XX a byte), as the HTTP server hands it over.
[[nodiscard]] Query parse_query(std::string_view raw);

// A plain-text refusal: the status and one fixed line, never anything of the request.
[[nodiscard]] Reply refusal(int status, const char* text);

class ScoreHandler {
public:
    // Takes a reply given later, from another thread; called exactly once.
    using Later = std::function<void(Reply)>;

    // Learns the boards' tags once: they never change while the service runs.
    ScoreHandler(Store& store, ReadyBoards& ready, GroupCommit& commit, FloodGate& gate);

    // The reply now, or nothing when `later` will be given it.
    [[nodiscard]] std::optional<Reply> handle(const Query& query, const std::string& peer,
                                              Clock::time_point now, Later later);

private:
    [[nodiscard]] std::optional<Reply> post_score(std::int64_t board, const Query& query,
                                                  Later& later);
    [[nodiscard]] Reply best(std::int64_t board, const Query& query) const;

    Store& store_;
    ReadyBoards& ready_;
    GroupCommit& commit_;
    FloodGate& gate_;
    std::unordered_map<std::string, std::int64_t> board_of_tag_;
};

}  // namespace quorvex::board
