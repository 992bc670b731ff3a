#pragma once
// The store in a PostgreSQL database, for boards that outgrow one machine: several
// instances of the service on one database serve the same boards. The schema is made (and
// later upgraded) by the service at start, in a transaction that one instance at a time
// runs. A player's best holds under posts to different instances at once: the entry's key
// is the board and the player, and a post is an upsert that keeps the higher score.
#include <atomic>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "store.h"

struct pg_conn;
struct pg_result;

namespace quorvex::board {

class PgStore final : public Store {
public:
    // Connects to `address` (postgresql://...); read_only makes no table. `clock` (the
    // system clock when empty) dates entries, leases and verdicts.
    explicit PgStore(const std::string& address, Access access = Access::serve,
                     StoreClock clock = {});
    ~PgStore() override;
    PgStore(const PgStore&) = delete;
    PgStore& operator=(const PgStore&) = delete;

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
    [[nodiscard]] bool writable() const override { return true; }
    // A post to a database that is away is refused by its commit, which also reconnects.
    [[nodiscard]] bool keeps_posts() const override { return true; }
    [[nodiscard]] bool answers() const override;
    [[nodiscard]] std::uint64_t commits() const override;
    [[nodiscard]] std::string where() const override { return where_; }
    // Every instance listens on one channel; each commit that changed a board notifies it.
    void watch(Changed changed) override;
    void stop_watching() override;

private:
    class Result;
    void exec(const char* sql) const;                  // mutex_ held
    [[nodiscard]] std::vector<Board> read_boards() const;  // mutex_ held
    [[noreturn]] void fail(const char* what) const;
    void reconnect_if_lost() const;                    // mutex_ held
    // A statement with its parameters as text and, when given, `bytes` as a last parameter
    // sent as it is (bytea); `binary` asks for the columns as they are, not as text.
    [[nodiscard]] pg_result* query(const char* sql, const std::vector<std::string>& text,
                                  const std::string* bytes = nullptr, bool binary = false) const;
    // Runs `body` in one transaction, committed when it returns and rolled back when it throws.
    template <class Body>
    auto in_transaction(Body&& body);                  // mutex_ held
    void notify(const std::vector<std::int64_t>& boards);  // in a transaction

    void listen_loop(Changed changed);

    std::string address_;
    pg_conn* conn_ = nullptr;
    std::atomic<bool> stopping_{false};
    std::thread listener_;
    std::string where_;  // database, user and host: never the password
    mutable std::mutex mutex_;  // one connection, used by every thread in turn
    std::int64_t last_at_ = 0;
    StoreClock clock_;
    bool runs_kept_ = true;  // false for an older database opened to read only
    std::uint64_t commits_ = 0;
};

}  // namespace quorvex::board
