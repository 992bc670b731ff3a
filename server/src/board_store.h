#pragma once
// The boards and their entries in one SQLite file. One entry per player and board: the best
// score that player ever posted there. Every value from a request reaches SQL as a bound
// parameter, never as text of a statement.
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "tags.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quorvex::board {

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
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

class BoardStore {
public:
    // Opens (or makes) the file; ":memory:" keeps everything in memory.
    explicit BoardStore(const std::string& path);
    ~BoardStore();
    BoardStore(const BoardStore&) = delete;
    BoardStore& operator=(const BoardStore&) = delete;

    // Makes the board of every mode that has none yet, all with one tag prefix (the one
    // already in use, if any). True when it made any: the first start.
    bool ensure_boards(const RandomChars& random);
    [[nodiscard]] std::vector<Board> boards() const;

    // Keeps the better of the stored and the posted score.
    void post(std::int64_t board, const std::string& player, std::int64_t score);
    // Best first; equal scores in the order they were reached.
    [[nodiscard]] std::vector<Entry> best(std::int64_t board, int limit) const;

private:
    class Statement;
    using Prepared = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;
    [[nodiscard]] Prepared prepare(const char* sql) const;
    [[nodiscard]] std::vector<Board> read_boards() const;  // mutex_ held
    void exec(const char* sql);
    [[noreturn]] void fail(const char* what) const;

    sqlite3* db_ = nullptr;
    mutable std::mutex mutex_;  // one connection, used by every request thread in turn
    sqlite3_stmt* post_ = nullptr;
    sqlite3_stmt* best_ = nullptr;
    std::int64_t last_at_ = 0;  // when the last post was kept, in ms; under mutex_
};

}  // namespace quorvex::board
