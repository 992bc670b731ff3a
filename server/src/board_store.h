#pragma once
// The store of one SQLite file, the embedded default.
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

#include "store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quorvex::board {

class BoardStore final : public Store {
public:
    // Opens (or makes) the file; ":memory:" keeps everything in memory. Throws
    // DamagedStore for a file that fails SQLite's quick check, NoBoardsYet for a missing
    // file opened read_only. A file that cannot be written opens read-only (writable()).
    // A file made by an older service is upgraded at start, in one transaction. `clock`
    // (the system clock when empty) dates entries, leases and verdicts.
    explicit BoardStore(const std::string& path, Access access = Access::serve,
                        StoreClock clock = {});
    ~BoardStore() override;
    BoardStore(const BoardStore&) = delete;
    BoardStore& operator=(const BoardStore&) = delete;

    bool ensure_boards(const RandomChars& random) override;
    [[nodiscard]] std::vector<Board> boards() const override;
    std::vector<std::int64_t> post_all(const std::vector<PostRow>& rows) override;
    [[nodiscard]] std::vector<Entry> best(std::int64_t board, int limit) const override;
    std::optional<std::int64_t> queue_run(const RunPost& post, int per_address) override;
    std::optional<ClaimedRun> claim_run(std::chrono::milliseconds lease) override;
    void release_run(std::int64_t job) override;
    std::vector<std::int64_t> judge_run(std::int64_t job, const RunOutcome& outcome) override;
    [[nodiscard]] std::optional<RunOutcome> outcome_of(std::int64_t job) const override;
    [[nodiscard]] int runs_waiting(const std::string& address) const override;
    [[nodiscard]] std::optional<std::string> replay(std::int64_t id) const override;

    // The file can be written: false for a read-only file or file system.
    [[nodiscard]] bool writable() const override { return writable_; }
    // Posts can be kept: writable, and the file was not found deleted or replaced (which
    // each commit and answers() look for). Cheap, for every post.
    [[nodiscard]] bool keeps_posts() const override { return writable_ && !lost_; }
    // The database answers a query, and the file is still the one opened.
    [[nodiscard]] bool answers() const override;
    // Transactions that kept posts, since the store was opened.
    [[nodiscard]] std::uint64_t commits() const override;
    [[nodiscard]] std::string where() const override { return path_; }

private:
    class Statement;
    using Prepared = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;
    [[nodiscard]] Prepared prepare(const char* sql) const;
    [[nodiscard]] std::vector<Board> read_boards() const;  // mutex_ held
    void exec(const char* sql);
    void open_checked(const std::string& path, Access access);
    [[nodiscard]] bool still_ours() const;  // the path names the file opened
    void write_rows(const std::vector<PostRow>& rows, std::vector<std::int64_t>* changed);
    void make_schema();                      // made or upgraded, in one transaction
    void begin_write();                      // mutex_ held; throws when nothing can be kept
    void commit();                           // or rolls back and throws
    [[nodiscard]] std::int64_t next_at();    // strictly rising ms; mutex_ held
    [[nodiscard]] std::int64_t now() const { return clock_(); }
    [[noreturn]] void fail(const char* what) const;

    sqlite3* db_ = nullptr;
    mutable std::mutex mutex_;  // one connection, used by every request thread in turn
    sqlite3_stmt* post_ = nullptr;
    sqlite3_stmt* best_ = nullptr;
    std::int64_t last_at_ = 0;  // when the last post was kept, in ms; under mutex_
    StoreClock clock_;
    bool runs_kept_ = false;  // the file has the tables of posted runs and replays
    std::string path_;
    bool in_memory_ = false;
    bool writable_ = false;
    unsigned long long dev_ = 0, ino_ = 0;  // the file opened
    std::uint64_t commits_ = 0;             // under mutex_
    // Deleted or replaced, for good: set under mutex_, read without it.
    mutable std::atomic<bool> lost_{false};
};

}  // namespace quorvex::board
