// What a browser gets from the real service: the boards' page, made again as posts are
// kept, and each entry's replay as a file to save.
#include <gtest/gtest.h>

#include "board_support.h"
#include "pg_server.h"

namespace quorvex::board {
namespace {

using testing::LiveBoard;
using testing::post_query;
using testing::TempDir;

std::int64_t board_of(const Store& store, Mode mode) {
    for (const auto& b : store.boards())
        if (b.mode_id == mode_info(mode).id) return b.id;
    return -1;
}

// A verified entry with its replay, kept as a played-back post is.
std::int64_t verified_entry(Store& store, Mode mode, const std::string& player, std::int64_t score,
                            const std::string& replay) {
    const std::int64_t board = board_of(store, mode);
    const auto job = store.queue_run({board, player, score, 1, "127.0.0.1", replay}, 4);
    const auto claimed = store.claim_run(std::chrono::minutes(1));
    EXPECT_TRUE(job && claimed && claimed->job == *job);
    store.judge_run(claimed->job, {true, ""});
    for (const Entry& e : store.best(board, 10))
        if (e.player == player && e.replay) return *e.replay;
    ADD_FAILURE() << "no replay kept for " << player;
    return -1;
}

TEST(BoardWeb, ThePageShowsEachKeptPostAndNoTag) {
    TempDir dir;
    LiveBoard board(dir.file("board.db"));
    auto client = board.client();
    auto res = client.Get("/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(res->body.find("Ace"), std::string::npos);

    // The ready page is made again once the post is kept, not when it is asked for.
    res = client.Post(post_query(board.tag(Mode::endless), "Ace", "1234567"));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    res = client.Get("/");
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("Ace"), std::string::npos);
    EXPECT_NE(res->body.find("1,234,567"), std::string::npos);
    for (const auto& b : board.store().boards()) EXPECT_EQ(res->body.find(b.tag), std::string::npos);

    res = client.Head("/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    res = client.Post("/", "", "text/plain");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 405);
    EXPECT_EQ(res->get_header_value("Allow"), "GET, HEAD");
}

TEST(BoardWeb, ThePageListsTheBest100OfEachBoard) {
    TempDir dir;
    LiveBoard board(dir.file("board.db"));
    const std::int64_t rush = board_of(board.store(), Mode::rush);
    std::vector<PostRow> rows;
    for (int i = 1; i <= 101; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%d#", i);
        rows.push_back({rush, name, 1000 - i});
    }
    board.store().post_all(rows);
    board.ready().refresh(rush);
    auto res = board.client().Get("/");
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find(">P100#<"), std::string::npos);
    EXPECT_EQ(res->body.find(">P101#<"), std::string::npos);
    // The game's read still gets its ten.
    EXPECT_EQ(board.ready().view(rush)->rows.size(), 10u);
}

class BoardWebOnEachStore : public ::testing::TestWithParam<const char*> {};

TEST_P(BoardWebOnEachStore, AReplayDownloadsAsPostedUnderItsModesName) {
    TempDir dir;
    std::string db = dir.file("board.db");
    if (std::string(GetParam()) == "postgresql") {
        testing::PgServer* pg = testing::PgServer::shared();
        if (!pg) GTEST_SKIP() << testing::PgServer::why();
        db = pg->fresh_database();
    }
    // No workers of the board's own: the test plays the verifier's part, and a worker would
    // race it to the run.
    testing::LiveRuns by_hand;
    by_hand.workers = 0;
    LiveBoard board(db, {1e6, 1e6, 4096}, {}, nullptr, by_hand);
    // Bytes of any value, a zero among them: they go out exactly as they came in.
    const std::string packed("\x78\x9c\x01\x02\x00\xfd\xff" "ab\x00\xc5\x00\xc4", 13);
    const std::int64_t id = verified_entry(board.store(), Mode::pacifism, "Ace", 4000, packed);
    // As the verifier does once it has kept an entry.
    board.ready().refresh(board_of(board.store(), Mode::pacifism));
    auto client = board.client();
    auto res = client.Get("/replay/" + std::to_string(id));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, packed);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/x-quorvex-replay");
    EXPECT_EQ(res->get_header_value("Content-Disposition"),
              "attachment; filename=\"quorvex-pacifism-" + std::to_string(id) + ".replay\"");
    res = client.Get("/");
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("href=\"/replay/" + std::to_string(id) + "\""), std::string::npos);

    // Ids that are no number of digits, too large a number, and one no entry holds.
    for (const std::string& id_text : {std::string(), std::string("abc"), std::string("-1"), std::string("+1"),
                                       std::string("1x"), std::string("1/2"), std::string("99999999999999999999"),
                                       std::to_string(id + 1000)}) {
        const std::string bad = "/replay/" + id_text;
        res = client.Get(bad);
        ASSERT_TRUE(res) << bad;
        EXPECT_EQ(res->status, 404) << bad;
        EXPECT_EQ(res->get_header_value("Content-Disposition"), "") << bad;
    }
}

INSTANTIATE_TEST_SUITE_P(BoardWeb, BoardWebOnEachStore, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& run) { return std::string(run.param); });

}  // namespace
}  // namespace quorvex::board
