#pragma once
// The boards and their entries, wherever they are kept: one SQLite file on this machine
// (BoardStore, the default) or a PostgreSQL database that several instances share
// (PgStore). One entry per player and board: the best score that player ever posted there.
// Every value from a request reaches SQL as a bound parameter, never as text of a statement.
//
// A post is kept only once it is on the disk: post_all() returns after its transaction has
// committed durably, and many posts share one (see GroupCommit).
#include <cstdint>
#include <functional>
#include <memory>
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

struct Board {
    std::int64_t id;
    std::string mode_id;  // "rush", "endless", "pacifism"
    std::string tag;
};

struct Entry {
    std::string player;
    std::int64_t score;
    bool operator==(const Entry&) const = default;
};

struct PostRow {
    std::int64_t board;
    std::string player;
    std::int64_t score;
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
    // transaction that is on the disk when it returns. The boards whose entries changed,
    // in order, without repeats. Throws when nothing was kept.
    virtual std::vector<std::int64_t> post_all(const std::vector<PostRow>& rows) = 0;
    void post(std::int64_t board, const std::string& player, std::int64_t score) {
        post_all({{board, player, score}});
    }
    // Best first; equal scores in the order they were reached.
    [[nodiscard]] virtual std::vector<Entry> best(std::int64_t board, int limit) const = 0;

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
