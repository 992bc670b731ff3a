// The real service on a loopback port: what travels over HTTP, many players at once, and a
// restart.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "board_support.h"

namespace quorvex::board {
namespace {

using testing::LiveBoard;
using testing::post_query;
using testing::read_query;
using testing::TempDir;

TEST(BoardServer, SpeaksTheGamesProtocol) {
    TempDir dir;
    LiveBoard board(dir.file("board.db"));
    ASSERT_GT(board.port(), 0);
    auto client = board.client();
    const std::string rush = board.tag(Mode::rush);

    // A name from a hand-edited save: spaces and signs, percent-encoded by the game.
    auto res = client.Post(post_query(rush, "Ace Pilot&co=1%", "2000"));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, R"({"ok":true})");
    res = client.Post(read_query(rush));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(nlohmann::json::parse(res->body),
              nlohmann::json::parse(R"([{"player":"Ace Pilot&co=1%","score":2000}])"));
}

TEST(BoardServer, RefusesWhatIsNotSound) {
    TempDir dir;
    LiveBoard board(dir.file("board.db"));
    auto client = board.client();
    const std::string rush = board.tag(Mode::rush);
    struct Case {
        const char* what;
        std::string path;
        int status;
    };
    const std::vector<Case> cases = {
        {"unknown tag", post_query("aaaaaaaaaarushaaaaa", "Ace", "5"), 403},
        {"control in name", post_query(rush, "Ace\x01", "5"), 400},
        {"name too long", post_query(rush, std::string(33, 'a'), "5"), 400},
        {"empty name", post_query(rush, "", "5"), 400},
        {"score too big", post_query(rush, "Ace", "9007199254740993"), 400},
        {"score not whole", post_query(rush, "Ace", "5.5"), 400},
        {"no query", handler_path, 400},
        {"another path", "/index.php?tagid=" + rush + "&getscore=10", 404},
    };
    for (const auto& c : cases) {
        auto res = client.Post(c.path);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what;
        EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/plain", 0), 0u) << c.what;
    }
    auto res = client.Get(read_query(rush));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 405);

    // A body is never needed: a large one is refused unread.
    res = client.Post(read_query(rush), std::string(64 * 1024, 'x'), "text/plain");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);

    // Headers beyond the limit in sum, each line of them short.
    httplib::Headers many;
    for (int i = 0; i < 40; ++i) many.emplace("X-Filler-" + std::to_string(i), std::string(300, 'y'));
    res = client.Post(read_query(rush), many, "", "text/plain");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 431);

    res = client.Post(read_query(rush));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "[]");  // nothing of the above was stored
}

TEST(BoardServer, AFloodFromOneAddressGets429) {
    TempDir dir;
    LiveBoard board(dir.file("board.db"), FloodLimits{0.01, 5, 64});
    auto client = board.client();
    const std::string rush = board.tag(Mode::rush);
    std::vector<int> statuses;
    for (int i = 0; i < 8; ++i) {
        auto res = client.Post(read_query(rush));
        ASSERT_TRUE(res);
        statuses.push_back(res->status);
    }
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 200, 200, 429, 429, 429}));
}

TEST(BoardServer, ConcurrentPostsAreAllKept) {
    TempDir dir;
    LiveBoard board(dir.file("board.db"));
    const std::string endless = board.tag(Mode::endless);
    constexpr int threads = 8, posts = 25;
    const auto player_of = [](int t, int i) { std::string name(1, 'p'); return name.append(std::to_string((t * posts + i) % 100)); };
    const auto score_of = [](int t, int i) { return std::to_string(t * 1000 + i); };
    std::atomic<int> ok{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            auto client = board.client();
            for (int i = 0; i < posts; ++i) {
                // 100 players, each posted by two threads at once.
                auto res = client.Post(post_query(endless, player_of(t, i), score_of(t, i)));
                if (res && res->status == 200) ++ok;
            }
        });
    for (auto& th : pool) th.join();
    EXPECT_EQ(ok.load(), threads * posts);

    // The store holds each of the 100 players with the best of their posts.
    std::map<std::string, std::int64_t> want;
    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < posts; ++i) {
            auto& best = want[player_of(t, i)];
            best = std::max<std::int64_t>(best, std::stoll(score_of(t, i)));
        }
    ASSERT_EQ(want.size(), 100u);
    std::map<std::string, std::int64_t> have;
    for (const auto& b : board.store().boards())
        if (b.mode_id == "endless")
            for (const auto& e : board.store().best(b.id, 1000)) have[e.player] = e.score;
    EXPECT_EQ(have, want);
}

TEST(BoardServer, ARestartKeepsTheBoardsTheirTagsAndTheScores) {
    TempDir dir;
    const std::string db = dir.file("board.db");
    std::vector<Board> first;
    {
        LiveBoard board(db);
        first = board.store().boards();
        auto client = board.client();
        auto res = client.Post(post_query(board.tag(Mode::pacifism), "Ace", "777"));
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
    }
    BoardStore again(db);
    EXPECT_FALSE(again.ensure_boards(system_random_chars));  // nothing new made
    const auto second = again.boards();
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].mode_id, first[i].mode_id);
        EXPECT_EQ(second[i].tag, first[i].tag);
    }
    LiveBoard board(db);
    auto client = board.client();
    auto res = client.Post(read_query(board.tag(Mode::pacifism)));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, R"([{"player":"Ace","score":777}])");
}

TEST(BoardStore, AMissingBoardIsMadeWithTheCommonPrefix) {
    TempDir dir;
    const std::string db = dir.file("board.db");
    std::string prefix;
    {
        BoardStore store(db);
        store.ensure_boards(system_random_chars);
        prefix = store.boards()[0].tag.substr(0, tag_prefix_length);
    }
    {
        // As if an older service had made only two boards.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, "DELETE FROM boards WHERE mode = 'pacifism'", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    BoardStore store(db);
    EXPECT_TRUE(store.ensure_boards(system_random_chars));
    const std::string pac = testing::tag_of(store, Mode::pacifism);
    EXPECT_EQ(pac.substr(0, tag_prefix_length + 8), prefix + "pacifism");
    EXPECT_EQ(pac.size(), 23u);
}

}  // namespace
}  // namespace quorvex::board
