/*
 * Starts a complete board service inside the test process, so that tests can talk to it through a
 * real HTTP client. A test takes a database path from TempDir, or names another database, and
 * gives it to LiveBoard, which builds the service from the store outwards and runs the server on
 * its own thread. LiveRuns sets how posted runs are judged, and the query helpers build the
 * request targets. Teardown depends on order: the threads and callbacks must end before the
 * objects they use are destroyed.
 */
#pragma once
// The service as the tests meet it: the real store, handler and HTTP server, on a free
// loopback port, stopped when the fixture goes.
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "board_server.h"
#include "board_store.h"
#include "flood_gate.h"
#include "group_commit.h"
#include "ready_boards.h"
#include "run_verifiers.h"
#include "score_handler.h"
#include "verdict_wait.h"
#include "shared/mode_table.h"

namespace quorvex::board::testing {

// A fresh directory for one test's database, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "board-test-XXXXXX").string();
        // mkdtemp creates the directory and overwrites the X's in templ itself, so templ then
        // holds the real path. On failure the path stays empty.
        path_ = mkdtemp(templ.data()) ? templ : std::string();
    }
    ~TempDir() {
        // With an error_code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] std::string file(const std::string& name) const { return path_ + "/" + name; }
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Returns an empty string when the store has no board for the mode.
[[nodiscard]] inline std::string tag_of(const Store& store, Mode mode) {
    for (const auto& b : store.boards())
        if (b.mode_id == mode_info(mode).id) return b.tag;
    return {};
}

// How a live board takes posted runs: open or verified boards, its workers, the wait for a
// verdict and the check they play runs with.
struct LiveRuns {
    bool open_boards = true;  // the tests of HTTP that post no run
    // With 0 workers, a posted run waits until another instance on the same database plays it.
    int workers = 2;
    std::chrono::milliseconds wait = std::chrono::seconds(2);
    RunCheck check = check_by_the_rules;
    // With 4, the fifth run posted while four still wait is answered 429.
    int waiting_per_address = 4;
};

class LiveBoard {
public:
    explicit LiveBoard(const std::string& db, FloodLimits flood = {1e6, 1e6, 4096},
                       ServerLimits limits = {}, RefusalLog* log = nullptr, LiveRuns runs = {})
        : store_(open_store(db)), gate_(flood) {
        store_->ensure_boards(system_random_chars);
        ready_ = std::make_unique<ReadyBoards>(*store_);
        // The callback uses ready_, so it is set only once ready_ exists.
        store_->watch([this](std::int64_t board) { ready_->refresh(board); });
        commit_ = std::make_unique<GroupCommit>(*store_, *ready_);
        verdicts_ = std::make_unique<VerdictWait>(*store_, runs.wait);
        // Workers hand each outcome to verdicts_, which must therefore be built first.
        verifiers_ = std::make_unique<RunVerifiers>(
            *store_, *ready_, VerifierSettings{runs.workers},
            [this](std::int64_t job, const RunOutcome& o) { verdicts_->judged(job, o); }, runs.check);
        handler_ = std::make_unique<ScoreHandler>(*store_, *ready_, *commit_, gate_,
                                                  PostedRuns{*verifiers_, *verdicts_, runs.open_boards,
                                                             runs.waiting_per_address});
        server_ = std::make_unique<BoardServer>(*handler_, *ready_, *store_, limits, log);
        // Port 0 lets the system pick a free port. Binding before the thread starts means port()
        // is already known when the constructor returns.
        port_ = server_->bind("127.0.0.1", 0);
        if (port_ > 0) thread_ = std::thread([this] { server_->run(); });
    }
    // Verified boards, as the service starts by default.
    static LiveRuns verified(LiveRuns runs = {}) {
        // Works on a copy: the caller's other settings are kept and only open_boards is
        // overridden.
        runs.open_boards = false;
        return runs;
    }
    // The workers stop first because they report to verdicts_. The server must be stopped before
    // the join, or run() would not return, and commit_ stops only after that. Watching ends last,
    // while ready_ still exists for its callback.
    ~LiveBoard() {
        verifiers_->stop();
        verdicts_->stop();
        server_->stop();
        if (thread_.joinable()) thread_.join();
        commit_->stop();
        store_->stop_watching();
    }
    LiveBoard(const LiveBoard&) = delete;
    LiveBoard& operator=(const LiveBoard&) = delete;

    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] Store& store() { return *store_; }
    [[nodiscard]] FloodGate& gate() { return gate_; }
    [[nodiscard]] ReadyBoards& ready() { return *ready_; }
    [[nodiscard]] std::string tag(Mode m) const { return tag_of(*store_, m); }
    [[nodiscard]] httplib::Client client() const {
        httplib::Client c("127.0.0.1", port_);
        c.set_connection_timeout(2, 0);
        // Longer than the default 2 s wait for a verdict, so a queued answer still arrives. Tests
        // with a longer wait must raise it.
        c.set_read_timeout(5, 0);
        return c;
    }

private:
    // Members are destroyed in reverse order, so the store, which the others refer to, goes last.
    std::unique_ptr<Store> store_;
    FloodGate gate_;
    std::unique_ptr<ReadyBoards> ready_;
    std::unique_ptr<GroupCommit> commit_;
    std::unique_ptr<VerdictWait> verdicts_;
    std::unique_ptr<RunVerifiers> verifiers_;
    std::unique_ptr<ScoreHandler> handler_;
    std::unique_ptr<BoardServer> server_;
    int port_ = -1;
    std::thread thread_;
};

// What the game's client sends: every value percent-encoded.
[[nodiscard]] inline std::string post_query(const std::string& tag, const std::string& player,
                                            const std::string& score) {
    using httplib::detail::encode_query_param;
    // Encoding keeps a value from breaking the query: a player named "a&b" is sent as "a%26b".
    return std::string(handler_path) + "?tagid=" + encode_query_param(tag) +
           "&player=" + encode_query_param(player) + "&score=" + encode_query_param(score);
}
[[nodiscard]] inline std::string read_query(const std::string& tag) {
    return std::string(handler_path) + "?tagid=" + httplib::detail::encode_query_param(tag) +
           "&getscore=10";
}

}  // namespace quorvex::board::testing
