#pragma once
// The boards and their entries in one SQLite file. One entry per player and board: the best
// score that player ever posted there. Every value from a request reaches SQL as a bound
// parameter, never as text of a statement.
//
// A post is kept only once it is on the disk: each transaction commits with a full sync,
// and many posts share one (see GroupCommit). The store refuses a damaged file, says when
// it can only read, and notices the file deleted or replaced under it: from then on it
// keeps nothing, since what it wrote would be gone at the next start.
#include <atomic>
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

// The file can be opened but is not a sound database.
struct DamagedStore : StoreError {
    using StoreError::StoreError;
};
// Opened to read only, and there is no database yet.
struct NoBoardsYet : StoreError {
    using StoreError::StoreError;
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

class BoardStore {
public:
    enum class Access {
        serve,     // read and write, making the file on the first start
        read_only  // never writes, never makes a file (--print-config)
    };
    // Opens (or makes) the file; ":memory:" keeps everything in memory. Throws
    // DamagedStore for a file that fails SQLite's quick check, NoBoardsYet for a missing
    // file opened read_only. A file that cannot be written opens read-only (writable()).
    explicit BoardStore(const std::string& path, Access access = Access::serve);
    ~BoardStore();
    BoardStore(const BoardStore&) = delete;
    BoardStore& operator=(const BoardStore&) = delete;

    // Makes the board of every mode that has none yet, all with one tag prefix (the one
    // already in use, if any). True when it made any: the first start.
    bool ensure_boards(const RandomChars& random);
    [[nodiscard]] std::vector<Board> boards() const;

    // Keeps the better of the stored and the posted score.
    void post(std::int64_t board, const std::string& player, std::int64_t score);
    // The same for many posts in one transaction and one sync; every row is on the disk
    // when it returns. The boards whose entries changed, in order, without repeats. Throws
    // when nothing was kept.
    std::vector<std::int64_t> post_all(const std::vector<PostRow>& rows);

    // The file can be written: false for a read-only file or file system.
    [[nodiscard]] bool writable() const { return writable_; }
    // Posts can be kept: writable, and the file was not found deleted or replaced (which
    // each commit and answers() look for). Cheap, for every post.
    [[nodiscard]] bool keeps_posts() const { return writable_ && !lost_; }
    // The database answers a query, and the file is still the one opened.
    [[nodiscard]] bool answers() const;
    // Transactions that kept posts, since the store was opened.
    [[nodiscard]] std::uint64_t commits() const;
    // Best first; equal scores in the order they were reached.
    [[nodiscard]] std::vector<Entry> best(std::int64_t board, int limit) const;

private:
    class Statement;
    using Prepared = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;
    [[nodiscard]] Prepared prepare(const char* sql) const;
    [[nodiscard]] std::vector<Board> read_boards() const;  // mutex_ held
    void exec(const char* sql);
    void open_checked(const std::string& path, Access access);
    [[nodiscard]] bool still_ours() const;  // the path names the file opened
    void write_rows(const std::vector<PostRow>& rows, std::vector<std::int64_t>* changed);
    [[noreturn]] void fail(const char* what) const;

    sqlite3* db_ = nullptr;
    mutable std::mutex mutex_;  // one connection, used by every request thread in turn
    sqlite3_stmt* post_ = nullptr;
    sqlite3_stmt* best_ = nullptr;
    std::int64_t last_at_ = 0;  // when the last post was kept, in ms; under mutex_
    std::string path_;
    bool in_memory_ = false;
    bool writable_ = false;
    unsigned long long dev_ = 0, ino_ = 0;  // the file opened
    std::uint64_t commits_ = 0;             // under mutex_
    // Deleted or replaced, for good: set under mutex_, read without it.
    mutable std::atomic<bool> lost_{false};
};

}  // namespace quorvex::board
