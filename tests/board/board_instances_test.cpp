// Several instances of the service on one PostgreSQL database, as behind a load balancer:
// every acknowledged post is kept, each player has one best, and every instance's boards
// follow the posts that the others took.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "board_support.h"
#include "pg_server.h"
#include "pg_store.h"

namespace quorvex::board {
namespace {

using testing::LiveBoard;
using testing::PgServer;
using testing::post_query;
using testing::read_query;

TEST(BoardInstances, FourOnOneDatabaseKeepEveryPostAndOneBestPerPlayer) {
    PgServer* pg = PgServer::shared();
    if (!pg) GTEST_SKIP() << PgServer::why();
    const std::string db = pg->fresh_database();
    std::vector<std::unique_ptr<LiveBoard>> instances;
    for (int i = 0; i < 4; ++i) {
        instances.push_back(std::make_unique<LiveBoard>(db));
        ASSERT_GT(instances.back()->port(), 0);
    }
    // The first made the boards; the others found the same.
    const std::string tag = instances[0]->tag(Mode::endless);
    for (const auto& inst : instances) ASSERT_EQ(inst->tag(Mode::endless), tag);

    // 64 players' games, each through one instance, posting for 40 names that several of
    // them share, so one name's posts reach different instances at once.
    constexpr int clients = 64, posts = 20, names = 40;
    const auto name_of = [](int c, int i) {
        std::string name(1, 'n');
        return name.append(std::to_string((c * 7 + i) % names));
    };
    const auto score_of = [](int c, int i) { return std::int64_t{c} * 1000 + i; };
    std::vector<std::vector<std::pair<std::string, std::int64_t>>> acked(clients);
    std::vector<std::thread> pool;
    for (int c = 0; c < clients; ++c)
        pool.emplace_back([&, c] {
            auto client = instances[static_cast<std::size_t>(c % 4)]->client();
            for (int i = 0; i < posts; ++i) {
                auto res = client.Post(post_query(tag, name_of(c, i), std::to_string(score_of(c, i))));
                if (res && res->status == 200)
                    acked[static_cast<std::size_t>(c)].emplace_back(name_of(c, i), score_of(c, i));
            }
        });
    for (auto& t : pool) t.join();

    std::map<std::string, std::int64_t> want;
    std::size_t total = 0;
    for (const auto& list : acked)
        for (const auto& [name, score] : list) {
            ++total;
            want[name] = std::max(want[name], score);
        }
    EXPECT_EQ(total, std::size_t{clients} * posts);

    // Read apart from every instance: one row per name, holding its best acknowledged score.
    PgStore check(db);
    std::int64_t board = 0;
    for (const auto& b : check.boards())
        if (b.mode_id == "endless") board = b.id;
    std::map<std::string, std::int64_t> have;
    std::size_t rows = 0;
    for (const auto& e : check.best(board, 1000)) {
        have[e.player] = e.score;
        ++rows;
    }
    EXPECT_EQ(rows, want.size());
    EXPECT_EQ(have, want);

    // Each instance's ready reply catches up with the posts the others took: the ten best of
    // every instance become the same (each is told by the database, a moment later).
    nlohmann::json ten = nlohmann::json::array();
    for (const auto& e : check.best(board, 10))
        ten.push_back({{"player", e.player}, {"score", e.score}, {"verified", false}, {"replay", nullptr}});
    for (const auto& inst : instances) {
        auto client = inst->client();
        nlohmann::json shown;
        for (int tries = 0; tries < 500 && shown != ten; ++tries) {
            auto res = client.Post(read_query(tag));
            if (res && res->status == 200) shown = nlohmann::json::parse(res->body);
            if (shown != ten) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(shown, ten);
    }
}

}  // namespace
}  // namespace quorvex::board
