/*
 * Takes a parsed query through its checks to a reply. handle() lets the gate, the query's form and
 * the tag refuse first, then sends a read to best() and a post to post_score(), which hands one
 * with a body on to post_run(). A reply returned is final and leaves `later` uncalled; an empty
 * return means `later` has moved into a callback given to the group commit or the verdict wait,
 * which answers through it. The tagid, player, score and getscore keys are looked up without a
 * test, because has_exactly() has proved them present.
 */
#include "score_handler.h"

#include <microhttpd.h>

#include <charconv>

#include "shared/rules_version.h"

namespace quorvex::board {

namespace {
Reply json(std::string body) { return {200, std::move(body), "application/json"}; }

// The query's keys, exactly: a repeated or missing key makes it neither form.
bool has_exactly(const Query& query, std::initializer_list<const char*> keys) {
    // With the sizes equal, one of each key leaves no room for another: tagid twice and player
    // once makes three, but fails on the count of tagid.
    if (query.size() != keys.size()) return false;
    for (const char* key : keys)
        if (query.count(key) != 1) return false;
    return true;
}

std::string decoded(std::string_view part) {
    std::string s(part);
    // Plus signs go first: a plus sent as %2B is decoded after this and stays a plus.
    for (char& c : s)
        if (c == '+') c = ' ';
    s.resize(MHD_http_unescape(s.data()));  // %XX to its byte, in place
    return s;
}
}  // namespace

Reply refusal(int status, const char* text) {
    return {status, std::string(text) + "\n", "text/plain; charset=utf-8"};
}

bool parse_whole(std::string_view text, std::int64_t max, std::int64_t& out) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    // Leading zeros pass, so 007 is 7; a number too big for 64 bits fails in from_chars. `out` is
    // written only on success.
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    if (value > static_cast<std::uint64_t>(max)) return false;
    out = static_cast<std::int64_t>(value);
    return true;
}

Query parse_query(std::string_view raw) {
    Query query;
    while (!raw.empty()) {
        const auto amp = raw.find('&');
        const std::string_view part = raw.substr(0, amp);
        raw = amp == std::string_view::npos ? std::string_view{} : raw.substr(amp + 1);
        if (part.empty()) continue;
        const auto eq = part.find('=');
        if (eq == 0) continue;  // a value without a key
        // Split before decoding, so %26 or %3D inside a value cannot cut it. From a=1&&b=x=y&c
        // come a with 1, b with x=y and c with an empty value.
        query.emplace(decoded(part.substr(0, eq)),
                      eq == std::string_view::npos ? std::string() : decoded(part.substr(eq + 1)));
    }
    return query;
}

ScoreHandler::ScoreHandler(Store& store, ReadyBoards& ready, GroupCommit& commit,
                           FloodGate& gate, PostedRuns runs)
    : store_(store), ready_(ready), commit_(commit), gate_(gate), runs_(runs) {
    for (const auto& b : store_.boards()) board_of_tag_.emplace(b.tag, b.id);
}

std::optional<Reply> ScoreHandler::handle(const Query& query, std::string body,
                                          const std::string& peer, Clock::time_point now,
                                          Later later) {
    // Checked first, so a flood of nonsense costs no more than a flood of posts.
    if (!gate_.admit(peer, now)) return refusal(429, "too many requests");
    // A game that sends its run also says the rules it played by.
    const bool is_post = has_exactly(query, {"tagid", "player", "score"}) ||
                         has_exactly(query, {"tagid", "player", "score", "rules"});
    const bool is_read = has_exactly(query, {"tagid", "getscore"});
    if (!is_post && !is_read) return refusal(400, "bad query");
    const auto board = board_of_tag_.find(query.find("tagid")->second);
    if (board == board_of_tag_.end()) return refusal(403, "unknown board");
    if (is_read) return best(board->second, query);
    return post_score(board->second, query, std::move(body), peer, now, later);
}

std::optional<Reply> ScoreHandler::post_score(std::int64_t board, const Query& query,
                                              std::string body, const std::string& peer,
                                              Clock::time_point now, Later& later) {
    const bool with_run = !body.empty();
    if (!with_run && !runs_.open_boards) return refusal(400, "no replay");
    std::int64_t rules = -1;
    const auto rules_given = query.find("rules");
    // Only a post with a run needs its rules to match; without a body, a rules value is not looked
    // at.
    if (with_run && (rules_given == query.end() ||
                     !parse_whole(rules_given->second, 1 << 30, rules) || rules != rules_version))
        return refusal(400, "other rules version");
    auto player = kept_name(query.find("player")->second);
    if (!player) return refusal(400, "bad name");
    std::int64_t score = 0;
    if (!parse_whole(query.find("score")->second, max_score, score))
        return refusal(400, "bad score");
    // Asked before anything is queued or submitted, so a store that cannot keep posts refuses at
    // once.
    if (!store_.keeps_posts()) return refusal(503, "posts cannot be kept now");
    if (with_run) return post_run({board, std::move(*player), score, static_cast<int>(rules), peer,
                                   std::move(body)},
                                  now, later);
    commit_.submit({board, std::move(*player), score}, [later = std::move(later)](bool kept) {
        later(kept ? json(R"({"ok":true})") : refusal(503, "posts cannot be kept now"));
    });
    return std::nullopt;
}

std::optional<Reply> ScoreHandler::post_run(RunPost post, Clock::time_point now, Later& later) {
    std::optional<std::int64_t> job;
    // `later` is still unmoved here, so a failure or a full address is answered by the return
    // value alone.
    try {
        job = store_.queue_run(post, runs_.waiting_per_address);
    } catch (const std::exception&) {
        return refusal(503, "posts cannot be kept now");
    }
    if (!job) return refusal(429, "too many runs waiting from this address");
    const std::int64_t board = post.board;
    runs_.verdicts.wait(*job, now, [this, board, later = std::move(later)](std::optional<RunOutcome> outcome) {
        if (!outcome) {
            later({202, R"({"queued":true})", "application/json"});
        } else if (outcome->accepted) {
            // The verdict may be read from the store before the worker that reached it (here
            // or on another instance) has made the board's reply again: a read that follows
            // the answer shows the entry all the same.
            try {
                ready_.refresh(board);
            } catch (const std::exception&) {
                // The worker's own refresh follows; the post is kept either way.
            }
            later(json(R"({"ok":true,"verified":true})"));
        } else {
            later({422, outcome->reason + "\n", "text/plain; charset=utf-8"});
        }
    });
    // The run is in the store and its waiter handed over before a worker is woken; without the
    // wake, an idle worker would find the run only at its next look.
    runs_.verifiers.wake();
    return std::nullopt;
}

Reply ScoreHandler::best(std::int64_t board, const Query& query) const {
    // The game asks for 10; fewer is allowed, more is not served.
    std::int64_t rows = 0;
    // parse_whole() lets 0 through, hence the second test.
    if (!parse_whole(query.find("getscore")->second, max_rows, rows) || rows < 1)
        return refusal(400, "bad query");
    const auto view = ready_.view(board);
    if (!view) return json("[]");
    // The ready text serves when it holds no more rows than asked, as with 10 asked of 4 held. For
    // 3 of 10, the first three are written out anew.
    if (rows >= static_cast<std::int64_t>(view->rows.size())) return json(view->json);
    return json(rows_json(view->rows, static_cast<std::size_t>(rows)));
}

}  // namespace quorvex::board
