#pragma once
// One request to the score handler, from its query to its reply, with no socket in sight:
// the HTTP server, the tests and the fuzzer all come through here.
//
//   ?tagid=TAG&player=NAME&score=N&rules=V, the run's replay (packed) as the body
//                                     plays the run back; kept as NAME's best on TAG's
//                                     board, verified, when it ends a finished run of
//                                     exactly N points -> {"ok":true,"verified":true}
//   ?tagid=TAG&player=NAME&score=N   with no body: kept as posted, unverified, on an open
//                                     board only -> {"ok":true}
//   ?tagid=TAG&getscore=10           the ten best of TAG's board, best first -> JSON array
//
// Refusals are plain text: 400 a query of neither form, a bad name or score, a post to a
// verified board with no replay, or a replay of another rules version; 403 a tag of no
// board; 422 a run that does not play back to its score (the line says why); 429 an
// address that floods, or that has its fill of runs waiting; 503 a post that cannot be kept
// now (the database is read-only, or was deleted or replaced under the service).
//
// A read is answered at once from the board's ready reply. A post without a run is
// answered once its commit is on the disk, later and from the committing thread. A post
// with a run is answered with its verdict, later and from the worker that reached it, or
// 202 {"queued":true} when no verdict came within the wait: its entry appears once its run
// is played.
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
#include "run_verifiers.h"
#include "verdict_wait.h"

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

// Who plays the posted runs and how boards take posts.
struct PostedRuns {
    RunVerifiers& verifiers;
    VerdictWait& verdicts;
    // Open boards also keep a post without a run, as posted and unverified (for games that
    // send none); a post with a run is played back all the same.
    bool open_boards = false;
    int waiting_per_address = 4;  // runs one address may have waiting or playing
};

class ScoreHandler {
public:
    // Takes a reply given later, from another thread; called exactly once.
    using Later = std::function<void(Reply)>;

    // Learns the boards' tags once: they never change while the service runs.
    ScoreHandler(Store& store, ReadyBoards& ready, GroupCommit& commit, FloodGate& gate,
                 PostedRuns runs);

    // The reply now, or nothing when `later` will be given it. `body` is the request's
    // body: a post's run, packed.
    [[nodiscard]] std::optional<Reply> handle(const Query& query, std::string body,
                                              const std::string& peer, Clock::time_point now,
                                              Later later);
    [[nodiscard]] std::optional<Reply> handle(const Query& query, const std::string& peer,
                                              Clock::time_point now, Later later) {
        return handle(query, {}, peer, now, std::move(later));
    }

private:
    [[nodiscard]] std::optional<Reply> post_score(std::int64_t board, const Query& query,
                                                  std::string body, const std::string& peer,
                                                  Clock::time_point now, Later& later);
    [[nodiscard]] std::optional<Reply> post_run(RunPost post, Clock::time_point now, Later& later);
    [[nodiscard]] Reply best(std::int64_t board, const Query& query) const;

    Store& store_;
    ReadyBoards& ready_;
    GroupCommit& commit_;
    FloodGate& gate_;
    PostedRuns runs_;
    std::unordered_map<std::string, std::int64_t> board_of_tag_;
};

}  // namespace quorvex::board
