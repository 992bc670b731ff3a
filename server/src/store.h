#pragma once
// The boards and their entries, wherever they are kept: one SQLite file on this machine
// (BoardStore, the default) or a PostgreSQL database that several instances share
// (PgStore). One entry per player and board: the best score that player ever posted there.
// Every value from a request reaches SQL as a bound parameter, never as text of a statement.
//
// A post is kept only once it is on the disk: post_all() returns after its transaction has
// committed durably, and many posts share one (see GroupCommit).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tags.h"

namespace quorvex::board {

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The file can be opened but is not a sound database.
struct DamagedStore : StoreError {
    using StoreError::StoreError;
};
// Opened to read only, and there is no database yet.
struct NoBoardsYet : StoreError {
    using StoreError::StoreError;
};

// The time the stores keep (when an entry was reached, when a lease runs out, when a verdict
// is forgotten): milliseconds since 1970 (UTC). The system clock unless a test gives its own.
using StoreClock = std::function<std::int64_t()>;
// How long a posted run's verdict is kept for outcome_of() once it is judged.
inline constexpr std::int64_t outcome_kept_ms = 10 * 60 * 1000;

struct Board {
    std::int64_t id;
    std::string mode_id;  // "rush", "endless", "pacifism"
    std::string tag;
};

struct Entry {
    std::string player;
    std::int64_t score = 0;
    bool verified = false;               // its run was played back to this score
    std::optional<std::int64_t> replay{};  // the id its replay is fetched by, if any
    std::int64_t at_ms = 0;              // when it was reached, ms since 1970 (UTC)
    // The same place on the board: who, what score and how it was kept; not when.
    bool operator==(const Entry& o) const {
        return player == o.player && score == o.score && verified == o.verified &&
               replay == o.replay;
    }
};

// A post to an open board, kept as posted: its entry is unverified and has no replay.
struct PostRow {
    std::int64_t board;
    std::string player;
    std::int64_t score;
};

// A post that carries its run, kept until the run is played back: a post answered "queued"
// survives a restart, and the workers of any instance on the same database may play it.
struct RunPost {
    std::int64_t board = 0;
    std::string player;
    std::int64_t score = 0;
    int rules = 0;         // the rules version the game says it played by
    std::string address;   // who sent it, for the limit on posts waiting per address
    std::string replay;    // the run's records, as posted (packed)
};

struct ClaimedRun {
    std::int64_t job = 0;
    RunPost post;
};

struct RunOutcome {
    bool accepted = false;
    std::string reason;  // one line, when refused
    bool operator==(const RunOutcome&) const = default;
};

class Store {
public:
    enum class Access {
        serve,     // read and write, making the boards' tables on the first start
        read_only  // never writes, never makes a file or a table (--print-config)
    };
    virtual ~Store() = default;

    // Makes the board of every mode that has none yet, all with one tag prefix (the one
    // already in use, if any). True when it made any: the first start.
    virtual bool ensure_boards(const RandomChars& random) = 0;
    [[nodiscard]] virtual std::vector<Board> boards() const = 0;

    // Keeps the better of the stored and the posted score, for each row, in one
    // transaction that is on the disk when it returns. A posted score that beats a verified
    // entry replaces it unverified, and its replay is dropped. The boards whose entries changed,
    // in order, without repeats. Throws when nothing was kept.
    virtual std::vector<std::int64_t> post_all(const std::vector<PostRow>& rows) = 0;
    void post(std::int64_t board, const std::string& player, std::int64_t score) {
        post_all({{board, player, score}});
    }
    // Best first; equal scores in the order they were reached.
    [[nodiscard]] virtual std::vector<Entry> best(std::int64_t board, int limit) const = 0;

    // Posted runs. Each call that writes is one transaction, on the disk when it returns.
    //
    // Keeps the post as waiting and gives its job id; nothing, and nothing kept, when the
    // address already has `per_address` posts waiting or playing (counted across every
    // instance on the database).
    virtual std::optional<std::int64_t> queue_run(const RunPost& post, int per_address) = 0;
    // Takes the oldest waiting post that is first in its lane (no earlier post of the same
    // player to the same board is still waiting or playing) and marks it playing for
    // `lease`; a post whose lease ran out (its instance stopped or died) is taken again.
    // Instances claiming at once never get the same post. Nothing when none is ready.
    virtual std::optional<ClaimedRun> claim_run(std::chrono::milliseconds lease) = 0;
    // The verdict on a claimed post. Accepted: the entry is kept, verified and with the
    // run's replay, when it beats the player's best on that board (the old replay goes with
    // the old best). Either way the post stops waiting and its outcome is kept a while for
    // outcome_of(). The boards whose entries changed.
    virtual std::vector<std::int64_t> judge_run(std::int64_t job, const RunOutcome& outcome) = 0;
    // Hands a claimed run back unjudged, to wait first in its lane again: the instance is
    // stopping in the middle of playing it. A run judged meanwhile stays judged.
    virtual void release_run(std::int64_t job) = 0;
    // The verdict once judged; nothing while the post waits or plays, or long after.
    [[nodiscard]] virtual std::optional<RunOutcome> outcome_of(std::int64_t job) const = 0;
    // Posts waiting or playing: of one address, or of all when `address` is empty.
    [[nodiscard]] virtual int runs_waiting(const std::string& address) const = 0;
    // An entry's replay, as it was posted (packed); nothing for an id no entry holds.
    [[nodiscard]] virtual std::optional<std::string> replay(std::int64_t id) const = 0;

    // The store can be written at all.
    [[nodiscard]] virtual bool writable() const = 0;
    // Posts can be kept now. Cheap, asked for every post.
    [[nodiscard]] virtual bool keeps_posts() const = 0;
    // The database answers a query.
    [[nodiscard]] virtual bool answers() const = 0;
    // Transactions that kept posts, since the store was opened.
    [[nodiscard]] virtual std::uint64_t commits() const = 0;
    // Where the boards are, for the log: a path, or a database without its password.
    [[nodiscard]] virtual std::string where() const = 0;

    // Told from a thread of the store's own when another instance of the service changed
    // a board (never for a store that only this process uses).
    using Changed = std::function<void(std::int64_t board)>;
    virtual void watch(Changed /*changed*/) {}
    // No more calls of the watcher once this returns.
    virtual void stop_watching() {}
};

// A PostgreSQL address (postgresql://... or postgres://...) opens a PgStore, anything
// else the SQLite file of that path.
[[nodiscard]] std::unique_ptr<Store> open_store(const std::string& db,
                                                Store::Access access = Store::Access::serve);
[[nodiscard]] bool is_postgres_address(const std::string& db);

}  // namespace quorvex::board
