// Verified boards over HTTP: the service's own workers play each posted run, and a post is
// answered with its verdict, or as queued when none comes within the wait.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "board_support.h"
#include "pg_server.h"
#include "posted_runs.h"
#include "shared/rules_version.h"

namespace quorvex::board {
namespace {

using testing::golden_post;
using testing::golden_runs;
using testing::LiveBoard;
using testing::LiveRuns;
using testing::post_query;
using testing::read_query;
using testing::TempDir;

// Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) of a literal added to a string.
std::string run_query(const std::string& tag, const std::string& player, std::int64_t score) {
    std::string q = post_query(tag, player, std::to_string(score));
    q += "&rules=";
    q += std::to_string(rules_version);
    return q;
}
std::string player(int i) {
    std::string name = "p";
    name += std::to_string(i);
    return name;
}

// A check that holds every run until the test lets them go.
class HeldCheck {
public:
    RunCheck check() {
        return [this](const PostedRun& run, const KeepGoing& keep_going) {
            std::unique_lock lock(mutex_);
            ++playing_;
            changed_.notify_all();
            while (!open_ && keep_going()) changed_.wait_for(lock, std::chrono::milliseconds(5));
            if (!open_) return RunVerdict{false, "stopped", {}};
            return check_by_the_rules(run, keep_going);
        };
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Waits until `n` runs have been taken up by the workers.
    void wait_playing(int n) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return playing_ >= n; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int playing_ = 0;
    bool open_ = false;
};

nlohmann::json rows_of(LiveBoard& board, Mode mode) {
    auto client = board.client();
    auto res = client.Post(read_query(board.tag(mode)));
    return res && res->status == 200 ? nlohmann::json::parse(res->body) : nlohmann::json();
}

TEST(VerifiedBoard, TenRealRunsPostedAtOnceAreAllVerified) {
    TempDir dir;
    LiveRuns runs = LiveBoard::verified();
    runs.workers = 3;
    runs.wait = std::chrono::minutes(2);  // a verdict for every post, however busy the machine
    runs.waiting_per_address = 10;        // ten players, all from this machine's one address
    LiveBoard board(dir.file("board.db"), {1e6, 1e6, 4096}, {}, nullptr, runs);
    std::vector<std::thread> posting;
    std::vector<int> status(10, 0);
    std::vector<std::string> body(10);
    for (int i = 0; i < 10; ++i)
        posting.emplace_back([&, i] {
            const auto& g = golden_runs[i % 3];
            auto client = board.client();
            client.set_read_timeout(150, 0);
            auto res = client.Post(run_query(board.tag(mode_by_id(g.mode)->mode), player(i), g.score),
                                   golden_post(g.mode), "application/x-quorvex-replay");
            if (res) {
                status[static_cast<std::size_t>(i)] = res->status;
                body[static_cast<std::size_t>(i)] = res->body;
            }
        });
    for (auto& t : posting) t.join();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(status[static_cast<std::size_t>(i)], 200) << i << ": " << body[static_cast<std::size_t>(i)];
        EXPECT_EQ(body[static_cast<std::size_t>(i)], R"({"ok":true,"verified":true})") << i;
    }
    std::size_t shown = 0;
    for (const auto& g : golden_runs)
        for (const auto& row : rows_of(board, mode_by_id(g.mode)->mode)) {
            ++shown;
            EXPECT_EQ(row["score"], g.score);
            EXPECT_EQ(row["verified"], true);
            EXPECT_TRUE(row["replay"].is_number_integer());
        }
    EXPECT_EQ(shown, 10u);
}

TEST(VerifiedBoard, ARunWithNoVerdictInTimeIsQueuedAndItsEntryAppearsOncePlayed) {
    TempDir dir;
    HeldCheck held;
    LiveRuns runs = LiveBoard::verified();
    runs.wait = std::chrono::milliseconds(50);
    runs.check = held.check();
    LiveBoard board(dir.file("board.db"), {1e6, 1e6, 4096}, {}, nullptr, runs);
    auto client = board.client();
    auto res = client.Post(run_query(board.tag(Mode::rush), "Ace", 68820), golden_post("rush"),
                           "application/x-quorvex-replay");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 202);
    EXPECT_EQ(res->body, R"({"queued":true})");
    EXPECT_EQ(rows_of(board, Mode::rush), nlohmann::json::array());
    held.open();
    // The entry appears as soon as the worker has played the run.
    nlohmann::json rows = nlohmann::json::array();
    for (int tries = 0; tries < 3000 && rows.empty(); ++tries) {
        rows = rows_of(board, Mode::rush);
        if (rows.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["player"], "Ace");
    EXPECT_EQ(rows[0]["verified"], true);
}

TEST(VerifiedBoard, AFifthRunWaitingFromOneAddressGets429) {
    TempDir dir;
    HeldCheck held;
    LiveRuns runs = LiveBoard::verified();
    runs.workers = 1;
    runs.wait = std::chrono::milliseconds(20);
    runs.check = held.check();
    LiveBoard board(dir.file("board.db"), {1e6, 1e6, 4096}, {}, nullptr, runs);
    auto client = board.client();
    const std::string tag = board.tag(Mode::rush);
    for (int i = 0; i < 4; ++i) {
        auto res = client.Post(run_query(tag, player(i), 68820), golden_post("rush"),
                               "application/x-quorvex-replay");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 202) << i;
    }
    held.wait_playing(1);
    auto res = client.Post(run_query(tag, "p4", 68820), golden_post("rush"), "application/x-quorvex-replay");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 429);
    EXPECT_EQ(res->body, "too many runs waiting from this address\n");
    held.open();
}

TEST(VerifiedBoard, ABodyOverEightMebibytesGets413AndOneOfEightReachesTheCheck) {
    TempDir dir;
    std::atomic<std::size_t> checked{0};
    LiveRuns runs = LiveBoard::verified();
    runs.check = [&](const PostedRun& run, const KeepGoing&) {
        checked = run.packed.size();
        return RunVerdict{false, "the replay is not a whole packed replay", {}};
    };
    LiveBoard board(dir.file("board.db"), {1e6, 1e6, 4096}, {}, nullptr, runs);
    auto client = board.client();
    client.set_read_timeout(30, 0);
    const std::string tag = board.tag(Mode::endless);
    auto res = client.Post(run_query(tag, "Big", 40), std::string((std::size_t{8} << 20) + 1, 'x'),
                           "application/x-quorvex-replay");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);
    EXPECT_EQ(res->body, "body too large\n");
    EXPECT_EQ(checked.load(), 0u);
    res = client.Post(run_query(tag, "Big", 40), std::string(std::size_t{8} << 20, 'x'), "application/x-quorvex-replay");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 422);
    EXPECT_EQ(checked.load(), std::size_t{8} << 20);
    EXPECT_EQ(rows_of(board, Mode::endless), nlohmann::json::array());
}

// What anyone with the tag could send by hand: an invented score with no run.
TEST(VerifiedBoard, AnInventedScoreWithoutARunIsRefusedAndNothingKept) {
    TempDir dir;
    LiveBoard board(dir.file("board.db"), {1e6, 1e6, 4096}, {}, nullptr, LiveBoard::verified());
    auto client = board.client();
    auto res = client.Post(post_query(board.tag(Mode::rush), "Cheat", "1000000"));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(res->body, "no replay\n");
    res = client.Post(run_query(board.tag(Mode::rush), "Cheat", 1000000), golden_post("rush"),
                      "application/x-quorvex-replay");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 422);
    EXPECT_EQ(res->body, "the replay scores 68820, not 1000000\n");
    EXPECT_EQ(rows_of(board, Mode::rush), nlohmann::json::array());
}

// A stop ends the run being played at once, unjudged; its post was answered as queued.
TEST(VerifiedBoard, AStopEndsTheRunBeingPlayed) {
    TempDir dir;
    HeldCheck held;
    LiveRuns runs = LiveBoard::verified();
    runs.wait = std::chrono::milliseconds(20);
    runs.check = held.check();
    {
        LiveBoard board(dir.file("board.db"), {1e6, 1e6, 4096}, {}, nullptr, runs);
        auto client = board.client();
        auto res = client.Post(run_query(board.tag(Mode::rush), "Ace", 68820), golden_post("rush"),
                               "application/x-quorvex-replay");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 202);
        held.wait_playing(1);
    }  // the held check sees keep_going end, or this never returns
    const auto store = open_store(dir.file("board.db"));
    EXPECT_EQ(store->runs_waiting(""), 1);  // kept, to be played again
}

// Two instances on one PostgreSQL database, one of them with no workers of its own: the
// other's workers play the run posted to it, and its post learns the verdict from the
// database in time to answer with it.
TEST(VerifiedBoard, ARunPostedToOneInstanceIsPlayedByAnother) {
    testing::PgServer* pg = testing::PgServer::shared();
    if (!pg) GTEST_SKIP() << testing::PgServer::why();
    const std::string db = pg->fresh_database();
    LiveRuns idle = LiveBoard::verified();
    idle.workers = 0;
    idle.wait = std::chrono::minutes(2);
    LiveBoard taking(db, {1e6, 1e6, 4096}, {}, nullptr, idle);
    LiveBoard playing(db, {1e6, 1e6, 4096}, {}, nullptr, LiveBoard::verified());
    auto client = taking.client();
    client.set_read_timeout(150, 0);
    auto res = client.Post(run_query(taking.tag(Mode::endless), "Ace", 40), golden_post("endless"),
                           "application/x-quorvex-replay");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(res->body, R"({"ok":true,"verified":true})");
    // Both instances' boards show it, verified.
    for (LiveBoard* board : {&taking, &playing}) {
        nlohmann::json rows = nlohmann::json::array();
        for (int tries = 0; tries < 500 && rows.empty(); ++tries) {
            rows = rows_of(*board, Mode::endless);
            if (rows.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]["verified"], true);
    }
}

}  // namespace
}  // namespace quorvex::board
