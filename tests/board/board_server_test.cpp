// The real service on a loopback port: what travels over HTTP, many players at once, and a
// restart.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

#include "board_support.h"
#include "pg_server.h"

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
              nlohmann::json::parse(R"([{"player":"Ace Pilot&co=1%","score":2000,"verified":false,"replay":null}])"));
}

// The game's post of a new best: its run packed as the body and the rules in the query.
// The body reaches the check whole, however it came in pieces.
TEST(BoardServer, APostWithItsRunIsKept) {
    TempDir dir;
    // As large as a long run packs to, of bytes of every value.
    std::string run(std::size_t{3} << 20, '\0');
    for (std::size_t i = 0; i < run.size(); ++i) run[i] = static_cast<char>((i * 2654435761u) >> 13);
    std::mutex mutex;
    std::string checked;
    testing::LiveRuns runs = LiveBoard::verified();
    runs.check = [&](const PostedRun& posted, const KeepGoing&) {
        std::lock_guard lock(mutex);
        checked = posted.packed;
        return RunVerdict{true, "", {}};
    };
    LiveBoard board(dir.file("board.db"), {1e6, 1e6, 4096}, {}, nullptr, runs);
    auto client = board.client();
    const std::string endless = board.tag(Mode::endless);
    auto res = client.Post(post_query(endless, "Ace", "9000") + "&rules=1", run, "application/x-quorvex-replay");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, R"({"ok":true,"verified":true})");
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(checked == run) << checked.size() << " bytes checked";
    }
    res = client.Post(read_query(endless));
    ASSERT_TRUE(res);
    const auto rows = nlohmann::json::parse(res->body);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["player"], "Ace");
    EXPECT_EQ(rows[0]["score"], 9000);
    EXPECT_EQ(rows[0]["verified"], true);
    ASSERT_TRUE(rows[0]["replay"].is_number_integer());
    EXPECT_EQ(board.store().replay(rows[0]["replay"].get<std::int64_t>()), run);
}

// The runs coming in are held in memory until they are queued: all connections together
// hold no more than the limit, and what a finished request held is free again.
TEST(BoardServer, RunsHeldAtOnceHaveACapAndAreLetGo) {
    TempDir dir;
    testing::LiveRuns runs = LiveBoard::verified();
    runs.check = [](const PostedRun&, const KeepGoing&) { return RunVerdict{true, "", {}}; };
    ServerLimits limits;
    limits.bodies_held = 1 << 20;
    LiveBoard board(dir.file("board.db"), {1e6, 1e6, 4096}, limits, nullptr, runs);
    auto client = board.client();
    const std::string endless = board.tag(Mode::endless);
    const std::string big(std::size_t{2} << 20, 'x'), small(std::size_t{600} << 10, 'y');
    auto res = client.Post(post_query(endless, "Big", "9000") + "&rules=1", big, "application/x-quorvex-replay");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503);
    EXPECT_EQ(res->body, "too many runs coming in at once\n");
    for (const char* player : {"Ace", "Bea"}) {  // each alone fits, and the first is let go
        res = client.Post(post_query(endless, player, "100") + "&rules=1", small, "application/x-quorvex-replay");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << player;
    }
    res = client.Post(read_query(endless));
    ASSERT_TRUE(res);
    EXPECT_EQ(nlohmann::json::parse(res->body).size(), 2u);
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

    // The parameters count only in the query, never in a form body.
    res = client.Post(handler_path, "tagid=" + rush + "&getscore=10", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    res = client.Post(read_query(rush), "player=Ace&score=5", "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "[]");

    // A body past the limit is refused unread.
    ServerLimits small;
    small.max_body = 1024;
    small.drained_body = 128 * 1024;
    LiveBoard strict(dir.file("strict.db"), {1e6, 1e6, 4096}, small);
    auto strict_client = strict.client();
    res = strict_client.Post(read_query(strict.tag(Mode::rush)), std::string(64 * 1024, 'x'), "text/plain");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);

    // Headers beyond the limit in sum, each line of them short.
    httplib::Headers many;
    for (int i = 0; i < 40; ++i) many.emplace("X-Filler-" + std::to_string(i), std::string(300, 'y'));
    res = client.Post(read_query(rush), many, "", "text/plain");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 431);

    // One header line past the limit, though well inside the request's whole budget: too
    // large, not malformed.
    res = client.Post(read_query(rush), httplib::Headers{{"X-Long", std::string(10000, 'y')}}, "",
                      "text/plain");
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
    // The bucket that ran dry is the one of the client's address.
    EXPECT_FALSE(board.gate().admit("127.0.0.1", Clock::now()));
    EXPECT_TRUE(board.gate().admit("127.0.0.2", Clock::now()));
}

// A raw connection, for what no well-behaved client sends.
class RawConnection {
public:
    explicit RawConnection(int port, const char* from = nullptr)
        : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        if (from) {
            sockaddr_in source{};
            source.sin_family = AF_INET;
            inet_pton(AF_INET, from, &source.sin_addr);
            ::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source);
        }
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval tv{5, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    [[nodiscard]] bool connected() const { return connected_; }
    // False once the server has closed its side.
    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // What the server sent until it closed (or went quiet for the receive timeout).
    std::string reply() {
        std::string out;
        char buf[4096];
        ssize_t n;
        while ((n = ::recv(fd_, buf, sizeof buf, 0)) > 0) out.append(buf, static_cast<std::size_t>(n));
        closed_ = n == 0 || (n < 0 && errno == ECONNRESET);
        return out;
    }
    // The last reply() ended because the server closed the connection, not by the timeout.
    [[nodiscard]] bool closed() const { return closed_; }

private:
    int fd_;
    bool connected_ = false;
    bool closed_ = false;
};

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(BoardServer, OneAddressHoldsOnlyItsShareOfConnections) {
    TempDir dir;
    ServerLimits limits;
    limits.per_address = 4;
    limits.threads = 1;  // one loop sees every connection: the count is exact at once
    LiveBoard board(dir.file("board.db"), {1e6, 1e6, 4096}, limits);
    const std::string request = "POST " + read_query(board.tag(Mode::rush)) +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    // Four that send nothing are held; each of them could still send its request.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 4; ++i) {
        idle.push_back(std::make_unique<RawConnection>(board.port(), "127.0.0.1"));
        ASSERT_TRUE(idle.back()->connected());
    }
    // Once the four are counted, a fifth from the same address is closed unanswered.
    std::string fifth_reply = "unsent";
    for (int tries = 0; tries < 100; ++tries) {
        RawConnection fifth(board.port(), "127.0.0.1");
        fifth.send(request);
        fifth_reply = fifth.reply();
        if (fifth_reply.empty()) {
            EXPECT_TRUE(fifth.closed());
            break;
        }
    }
    EXPECT_EQ(fifth_reply, "");
    // Another address is served meanwhile, and so is each of the four.
    RawConnection other(board.port(), "127.0.0.2");
    ASSERT_TRUE(other.send(request));
    EXPECT_EQ(other.reply().rfind("HTTP/1.1 200", 0), 0u);
    for (auto& c : idle) {
        ASSERT_TRUE(c->send(request));
        EXPECT_EQ(c->reply().rfind("HTTP/1.1 200", 0), 0u);
    }
}

TEST(BoardServer, ARequestLineTooLongGets414HoweverLong) {
    TempDir dir;
    LiveBoard board(dir.file("board.db"));
    for (const std::size_t size : {std::size_t{16} * 1024, std::size_t{1} << 20}) {
        RawConnection raw(board.port());
        ASSERT_TRUE(raw.connected());
        // The line as the game would send it, its score padded with zeros to the size.
        const std::string line = "POST " + post_query(board.tag(Mode::rush), "Ace", std::string(size, '0') + "1") +
                                 " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        raw.send(line);  // the server may close before the last of a megabyte is sent
        const std::string reply = raw.reply();
        EXPECT_EQ(reply.rfind("HTTP/1.1 414", 0), 0u) << size << ": " << reply.substr(0, 40);
        EXPECT_TRUE(raw.closed()) << size;
    }
    auto res = board.client().Post(read_query(board.tag(Mode::rush)));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "[]");
}

TEST(BoardServer, ABadRequestLineEndsTheConnection) {
    TempDir dir;
    LiveBoard board(dir.file("board.db"));
    const std::string good = "POST " + read_query(board.tag(Mode::rush)) +
                             " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const std::vector<std::string> lines = {
        "GARBAGE\r\n\r\n",
        "POST /handle_score.php HTTP/1.1 and more\r\nHost: x\r\n\r\n",
        "POST /handle_score.php?tagid=\x01 HTTP/1.1\r\nHost: x\r\n\r\n",
        "POST /handle_score.php HTTP/2.0\r\nHost: x\r\n\r\n",
        std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11) + "\r\n\r\n",  // TLS
    };
    for (const auto& bad : lines) {
        RawConnection raw(board.port());
        ASSERT_TRUE(raw.connected());
        // A good request right behind the bad line is never taken for one.
        ASSERT_TRUE(raw.send(bad + good));
        const std::string reply = raw.reply();
        EXPECT_TRUE(raw.closed()) << bad;
        EXPECT_LE(count_of(reply, "HTTP/1.1 "), 1u) << bad;
        EXPECT_EQ(reply.find("200 OK"), std::string::npos) << bad;
        if (!reply.empty()) {
            EXPECT_GE(std::atoi(reply.c_str() + 9), 400) << reply.substr(0, 40);  // 400, 505
        }
    }
}

TEST(BoardServer, HealthAnswersWhileTheDatabaseDoes) {
    TempDir dir;
    LiveBoard board(dir.file("board.db"));
    auto client = board.client();
    for (const auto& res : {client.Get(health_path), client.Post(health_path)}) {
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->body, "ok\n");
    }
    // Moved away under the service: its posts would be lost at the next start.
    std::filesystem::rename(dir.file("board.db"), dir.file("moved.db"));
    auto res = client.Get(health_path);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503);
}

TEST(BoardServer, RefusalsAreLoggedByKindWithoutTheTag) {
    TempDir dir;
    std::vector<std::string> lines;
    std::mutex m;
    RefusalLog log([&](const std::string& line) {
        std::lock_guard lock(m);
        lines.push_back(line);
    });
    LiveBoard board(dir.file("board.db"), {1e6, 1e6, 4096}, {}, &log);
    auto client = board.client();
    const std::string rush = board.tag(Mode::rush);
    for (int i = 0; i < 20; ++i) {
        auto res = client.Post(post_query(rush, " ", "5"));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
    }
    auto res = client.Post(post_query(rush + "x", "Ace", "5"));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 403);
    std::lock_guard lock(m);
    EXPECT_EQ(lines, (std::vector<std::string>{"quorvex-board: refused 1 request: 400 bad name",
                                                "quorvex-board: refused 1 request: 403 unknown board"}));
    for (const auto& line : lines) EXPECT_EQ(line.find(rush), std::string::npos);
}

TEST(BoardServer, AHeaderThatNeverEndsIsCutOffAt431) {
    TempDir dir;
    LiveBoard board(dir.file("board.db"));
    RawConnection raw(board.port());
    ASSERT_TRUE(raw.connected());
    raw.send("POST /handle_score.php?getscore=10 HTTP/1.1\r\nHost: x\r\nX-Long: ");
    // 64 MiB, more than any socket buffers hold: the server stops reading long before.
    constexpr int pieces = 16384;
    int sent = 0;
    while (sent < pieces && raw.send(std::string(4096, 'a'))) ++sent;
    EXPECT_LT(sent, pieces);
    EXPECT_EQ(raw.reply().rfind("HTTP/1.1 431", 0), 0u);
    auto client = board.client();
    auto res = client.Post(read_query(board.tag(Mode::rush)));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

TEST(BoardServer, ABarePostWithoutLengthIsAnsweredAtOnce) {
    TempDir dir;
    ServerLimits limits;
    limits.timeout_seconds = 30;  // waiting for a body that never comes would show
    LiveBoard board(dir.file("board.db"), {1e6, 1e6, 4096}, limits);
    RawConnection raw(board.port());
    ASSERT_TRUE(raw.connected());
    ASSERT_TRUE(raw.send("POST " + read_query(board.tag(Mode::rush)) +
                         " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
    const std::string reply = raw.reply();  // the receive timeout is 5 seconds
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
    EXPECT_EQ(reply.substr(reply.size() - 2), "[]");
}

TEST(BoardServer, ARequestDrippedSlowerThanTheDeadlineIsDropped) {
    TempDir dir;
    ServerLimits limits;
    limits.head_seconds = 1;
    LiveBoard board(dir.file("board.db"), {1e6, 1e6, 4096}, limits);
    RawConnection raw(board.port());
    ASSERT_TRUE(raw.connected());
    // One byte every 100 ms: each comes well within the silence allowed, but the whole
    // request would take 6 seconds.
    const std::string request = "POST /handle_score.php?getscore=10 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::size_t i = 0;
    for (; i < request.size() && raw.send(request.substr(i, 1)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LT(i, request.size());
    EXPECT_EQ(raw.reply().find("200 OK"), std::string::npos);
}

class OnEachStore : public ::testing::TestWithParam<const char*> {
protected:
    // The database of this run: a file of `dir`, or a fresh PostgreSQL database.
    std::string database(const TempDir& dir) {
        if (std::string(GetParam()) == "sqlite") return dir.file("board.db");
        testing::PgServer* pg = testing::PgServer::shared();
        return pg ? pg->fresh_database() : std::string();
    }
};

TEST_P(OnEachStore, ConcurrentPostsAreAllKept) {
    TempDir dir;
    const std::string db = database(dir);
    if (db.empty()) GTEST_SKIP() << testing::PgServer::why();
    LiveBoard board(db);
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

INSTANTIATE_TEST_SUITE_P(BoardServer, OnEachStore, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& run) { return std::string(run.param); });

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
    {
        // The file stays in write-ahead-log mode, so readers never wait for a post.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
        sqlite3_stmt* q = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &q, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)), "wal");
        sqlite3_finalize(q);
        sqlite3_close(raw);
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
    EXPECT_EQ(res->body, R"([{"player":"Ace","score":777,"verified":false,"replay":null}])");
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
