// The real network layer on loopback: a small board stub (cpp-httplib) that keeps what is
// posted and answers the ten best, a port nobody listens on, a listener that never answers,
// and replies that are too big. Then the game itself, posting and showing through it.
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <map>
#include <mutex>
#include <thread>

#include "board_support.h"
#include "front_support.h"
#include "frontend/leaderboards.h"
#include "platform/curl/curl_http.h"
#include "platform/zlib/packed_replay.h"

namespace quorvex::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A board that speaks the game's protocol: one best score per player, the ten best as JSON.
class StubBoard {
public:
    StubBoard() {
        server_.Post("/handle_score.php", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> hold(lock_);
            requests.push_back(req.target);
            bodies.push_back(req.body);
            types.push_back(req.get_header_value("Content-Type"));
            fields.push_back(req.params);
            if (req.has_param("getscore") && !listed.empty()) {
                res.set_content(listed, "application/json");
                return;
            }
            if (req.has_param("getscore")) {
                std::vector<std::pair<std::string, long long>> rows(best_.begin(), best_.end());
                std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
                std::string out = "[";
                for (std::size_t i = 0; i < rows.size() && i < 10; ++i)
                    out += (i ? "," : "") + std::string(R"({"player":")") + rows[i].first + R"(","score":)" +
                           std::to_string(rows[i].second) + "}";
                res.set_content(out + "]", "application/json");
                return;
            }
            const std::string player = req.get_param_value("player");
            const long long score = std::stoll(req.get_param_value("score"));
            best_[player] = std::max(best_[player], score);
            res.set_content(R"({"ok":true})", "application/json");
        });
        server_.Post("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(200000, '['), "application/json");
        });
        // The runs the board keeps, by number; a number it keeps none under is a 404.
        server_.Get(R"(/replay/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> hold(lock_);
            requests.push_back(req.target);
            const auto it = replays.find(std::stoll(req.matches[1]));
            if (it == replays.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, std::string(packed_replay_type));
        });
        server_.set_keep_alive_max_count(1);  // so stopping it waits for no idle connection
        port = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~StubBoard() {
        server_.stop();
        thread_.join();
    }
    [[nodiscard]] std::string url(const std::string& path = "/handle_score.php") const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    std::vector<std::string> sent() {
        std::lock_guard<std::mutex> hold(lock_);
        return requests;
    }
    // Waits until `n` requests have reached the board.
    void wait_for_requests(std::size_t n) {
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (sent().size() < n && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    // What the n-th request's query said, decoded.
    std::multimap<std::string, std::string> fields_of(std::size_t n) {
        std::lock_guard<std::mutex> hold(lock_);
        return fields.at(n);
    }

    // What the n-th request carried and the type it said its body was.
    std::pair<std::string, std::string> body_of(std::size_t n) {
        std::lock_guard<std::mutex> hold(lock_);
        return {bodies.at(n), types.at(n)};
    }

    // Set before any request asks for them: the runs kept, and a ten best in place of the
    // one made of the posts.
    std::map<long long, std::string> replays;
    std::string listed;
    int port = 0;
    std::vector<std::string> requests, bodies, types;
    std::vector<std::multimap<std::string, std::string>> fields;

private:
    httplib::Server server_;
    std::thread thread_;
    std::mutex lock_;
    std::map<std::string, long long> best_;
};

// A socket that accepts connections into its backlog and never says a word.
class SilentListener {
public:
    SilentListener() {
        // The kernel completes connections into the backlog without accept() being called, so a
        // client connects, sends its request and then waits until its own total timeout.
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroing leaves sin_port at 0, which asks the system for a free port; getsockname then
        // reads back which one it gave.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    int port = 0;

private:
    int fd_ = -1;
};

// A port that was free a moment ago: nothing listens there.
int closed_port() {
    // The port is copied into the return value before the destructor closes the socket, so the
    // caller gets a number whose listener is gone.
    SilentListener l;
    return l.port;
}

// Polls until `n` replies have come, or a few seconds pass.
std::vector<HttpReply> wait_for(Http& http, std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    std::vector<HttpReply> got;
    const auto until = Clock::now() + limit;
    // A poll can bring several replies at once, so more than n may come back. On timeout the
    // result is short, and callers check its size before indexing.
    while (got.size() < n && Clock::now() < until) {
        for (auto& r : http.poll()) got.push_back(std::move(r));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return got;
}

// The other tests use numeric loopback addresses, so a lookup that held up the caller would go
// unnoticed there.
TEST(CurlHttp, LooksNamesUpWithoutBlocking) { EXPECT_TRUE(CurlHttp::resolves_asynchronously()); }

TEST(CurlHttp, PostsAnEmptyBodyAndDeliversTheReplyLater) {
    StubBoard board;
    CurlHttp http;
    const std::uint64_t id = http.post({board.url(), {{"tagid", "t"}, {"player", "A B"}, {"score", "5"}}});
    EXPECT_NE(id, 0u);
    const auto replies = wait_for(http, 1);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].request, id);
    EXPECT_EQ(replies[0].status, 200);
    EXPECT_EQ(replies[0].body, R"({"ok":true})");
    ASSERT_EQ(board.sent().size(), 1u);
    EXPECT_EQ(board.sent()[0], "/handle_score.php?tagid=t&player=A+B&score=5");
    EXPECT_EQ(board.bodies[0], "");
}

// A post with the run's records, as the game hands it: the last-run file asked of a storage
// that writes in the background, right after the recording closed it. The board gets them
// packed, typed as a replay, beside the query's fields and the rules key, and unpacks them
// to exactly the file's records.
TEST(CurlHttp, APostCarriesTheRunsRecordsPackedAsAReplay) {
    TempDir dir;
    FileStorage storage(dir.str());
    storage.write_in_background();
    {
        auto w = storage.open_write("rushreplay.txt");
        ASSERT_TRUE(w);
        for (int frame = 0; frame < 900; ++frame)
            for (const double v : {frame * 0.5, 359.0 - frame % 360, 6.25, 57.0 + frame % 3, 43.0}) w->write_number_line(v);
        w->close();
    }
    StubBoard board;
    CurlHttp http;
    HttpRequest post{board.url(), {{"tagid", "t"}, {"player", "Ace"}, {"score", "5"}, {"rules", "1"}},
                     storage.read_after_writes("rushreplay.txt", std::size_t{1} << 24)};
    const std::uint64_t id = http.post(post);
    const auto replies = wait_for(http, 1);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].request, id);
    EXPECT_EQ(replies[0].status, 200);
    const std::string records = read_all(dir.path() / "rushreplay.txt");
    ASSERT_EQ(std::count(records.begin(), records.end(), '\n'), 900 * 5);
    const auto [body, type] = board.body_of(0);
    EXPECT_EQ(type, packed_replay_type);
    EXPECT_LT(body.size(), records.size());
    EXPECT_EQ(unpack_replay(body, std::size_t{1} << 24), records);
    const std::multimap<std::string, std::string> want{{"tagid", "t"}, {"player", "Ace"}, {"score", "5"}, {"rules", "1"}};
    EXPECT_EQ(board.fields_of(0), want);
}

// Records that come late still go with their post; records that cannot be had, or that do
// not come within the wait, leave the post as it was: its query, no body.
TEST(CurlHttp, APostWhoseRecordsCannotBeHadGoesWithoutABody) {
    StubBoard board;
    CurlHttp::Limits quick;
    quick.replay_wait_ms = 100;
    CurlHttp http(quick);
    struct Case {
        const char* what;
        bool answered;                       // the storage answers at all
        std::optional<std::string> records;  // what it answers
        bool late;                           // from another thread, after the post
        bool packed;                         // what the board should get
    };
    const Case cases[] = {
        {"there at once", true, "1\n2\n3\n4\n5\n", false, true},
        {"come from another thread", true, "1\n2\n3\n4\n5\n", true, true},
        {"an empty run", true, "", false, true},
        {"no such file", true, std::nullopt, false, false},
        {"never answered", false, std::nullopt, false, false},
    };
    std::size_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::promise<std::optional<std::string>> answer;
        const HttpRequest post{board.url(), {{"tagid", "t"}, {"score", "7"}}, answer.get_future().share()};
        http.post(post);
        std::thread storage_answers;
        if (c.answered && c.late)
            storage_answers = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                answer.set_value(c.records);
            });
        else if (c.answered)
            answer.set_value(c.records);
        const auto replies = wait_for(http, 1);
        if (storage_answers.joinable()) storage_answers.join();
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].status, 200);
        const auto [body, type] = board.body_of(n);
        if (c.packed) {
            EXPECT_EQ(type, packed_replay_type);
            EXPECT_EQ(unpack_replay(body, 1024), c.records);
        } else {
            EXPECT_EQ(body, "");
            EXPECT_NE(type, packed_replay_type);
        }
        EXPECT_EQ(board.fields_of(n), (std::multimap<std::string, std::string>{{"tagid", "t"}, {"score", "7"}}));
        ++n;
    }
}

// The address of a request: the endpoint as configured, its own query and fragment kept in
// their places, each field added to the query with its value encoded.
TEST(CurlHttp, AddressesAreBuiltFromTheEndpointAndTheFields) {
    struct Case {
        std::string endpoint;
        std::vector<std::pair<std::string, std::string>> query;
        std::string address;
    };
    const std::vector<std::pair<std::string, std::string>> ask{{"tagid", "t1"}, {"getscore", "10"}};
    const Case cases[] = {
        {"http://board.test/handle_score.php", ask, "http://board.test/handle_score.php?tagid=t1&getscore=10"},
        {"http://board.test/handle_score.php?key=1", ask,
         "http://board.test/handle_score.php?key=1&tagid=t1&getscore=10"},
        {"http://board.test/handle_score.php#top", ask, "http://board.test/handle_score.php?tagid=t1&getscore=10#top"},
        {"https://board.test:8443/b/handle_score.php?key=1&x=y#top", ask,
         "https://board.test:8443/b/handle_score.php?key=1&x=y&tagid=t1&getscore=10#top"},
        {"http://board.test/handle_score.php", {}, "http://board.test/handle_score.php"},
        // Values of any bytes: letters, digits and "-._~" stay, a space is "+", the rest %xx.
        {"http://b.test/", {{"player", "AcePilot20"}}, "http://b.test/?player=AcePilot20"},
        {"http://b.test/", {{"player", "Ace = 1 [x]"}}, "http://b.test/?player=Ace+%3d+1+%5bx%5d"},
        {"http://b.test/", {{"player", "a&score=999999"}}, "http://b.test/?player=a%26score%3d999999"},
        {"http://b.test/", {{"player", "-._~"}}, "http://b.test/?player=-._~"},
        {"http://b.test/", {{"player", "100%"}}, "http://b.test/?player=100%25"},
        {"http://b.test/", {{"player", "Zo\xc3\xab"}}, "http://b.test/?player=Zo%c3%ab"},
        {"http://b.test/", {{"player", "+/?#"}}, "http://b.test/?player=%2b%2f%3f%23"},
        // No address at all: nothing to send.
        {"", ask, ""},
        {"board.test handle_score", ask, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endpoint);
        EXPECT_EQ(CurlHttp::address_of({c.endpoint, c.query}), c.address);
    }
}

// What the board reads back is what the game sent, whatever the name holds and whatever
// query or fragment the configured endpoint has.
TEST(CurlHttp, TheBoardReadsEveryFieldAsTheGameGaveIt) {
    StubBoard board;
    CurlHttp http;
    const std::string names[] = {"Ace = 1 [x]", "a&score=999999", "100% + more", "Zo\xc3\xab", "+/?#", "-._~"};
    const std::string endpoints[] = {board.url(), board.url() + "?key=1", board.url() + "#top",
                                     board.url() + "?key=1#top"};
    std::size_t n = 0;
    for (const std::string& endpoint : endpoints) {
        for (const std::string& name : names) {
            SCOPED_TRACE(endpoint + " " + name);
            http.post({endpoint, {{"tagid", "t1"}, {"player", name}, {"getscore", "10"}}});
            const auto replies = wait_for(http, 1);
            ASSERT_EQ(replies.size(), 1u);
            EXPECT_EQ(replies[0].status, 200);
            std::multimap<std::string, std::string> want{{"tagid", "t1"}, {"player", name}, {"getscore", "10"}};
            if (endpoint.find("key=1") != std::string::npos) want.emplace("key", "1");
            EXPECT_EQ(board.fields_of(n), want);
            // The path is the endpoint's; the fragment stays with the game.
            EXPECT_TRUE(board.sent().at(n).starts_with("/handle_score.php?")) << board.sent().at(n);
            EXPECT_EQ(board.sent().at(n).find('#'), std::string::npos) << board.sent().at(n);
            ++n;
        }
    }
}

TEST(CurlHttp, NoAnswerIsAReplyWithStatusZero) {
    SilentListener silent;
    StubBoard board;
    CurlHttp::Limits quick;
    quick.connect_timeout_ms = 500;
    quick.total_timeout_ms = 700;
    CurlHttp http(quick);
    struct Case { const char* what; std::string endpoint; };
    const Case cases[] = {
        {"nobody listens", "http://127.0.0.1:" + std::to_string(closed_port()) + "/handle_score.php"},
        {"never answers", "http://127.0.0.1:" + std::to_string(silent.port) + "/handle_score.php"},
        {"longer than the cap", board.url("/big")},
        {"not a web address", "file:///etc/passwd"},
        {"https to a plain server", "https://127.0.0.1:" + std::to_string(board.port) + "/handle_score.php"},
        {"no address at all", "127.0.0.1 handle_score"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t id = http.post({c.endpoint, {{"tagid", "t"}, {"getscore", "10"}}});
        const auto replies = wait_for(http, 1);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].request, id);
        EXPECT_EQ(replies[0].status, 0);
        EXPECT_TRUE(replies[0].body.empty());
    }
}

TEST(CurlHttp, RequestsBeyondTheLimitAreAnsweredAtOnce) {
    SilentListener silent;
    CurlHttp::Limits few;
    few.max_in_flight = 2;
    CurlHttp http(few);
    const std::string url = "http://127.0.0.1:" + std::to_string(silent.port) + "/";
    http.post({url, {}});
    http.post({url, {}});
    const std::uint64_t third = http.post({url, {}});
    const auto replies = wait_for(http, 1, std::chrono::milliseconds(200));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].request, third);
    EXPECT_EQ(replies[0].status, 0);
    // Quitting with requests hanging does not wait the ten seconds of their timeout.
    const auto quit = Clock::now();
    {
        CurlHttp gone;
        gone.post({url, {}});
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_LT(Clock::now() - quit, std::chrono::seconds(3));
}

TEST(CurlHttp, ADownloadsAddressIsTheEndpointsHostWithItsPath) {
    struct Case {
        std::string endpoint, path, address;
    };
    const Case cases[] = {
        {"http://board.test/handle_score.php", "/replay/7", "http://board.test/replay/7"},
        {"https://board.test:8443/b/handle_score.php?key=1#top", "/replay/7", "https://board.test:8443/replay/7"},
        {"http://127.0.0.1:5000/deep/down/handle_score.php", "/replay/9007199254740992",
         "http://127.0.0.1:5000/replay/9007199254740992"},
        {"http://[::1]:80/handle_score.php", "/replay/1", "http://[::1]:80/replay/1"},
        // No address, or no path: nothing to fetch.
        {"", "/replay/7", ""},
        {"board.test handle_score", "/replay/7", ""},
        {"http://board.test/handle_score.php", "", ""},
        {"http://board.test/handle_score.php", "replay/7", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endpoint + " " + c.path);
        EXPECT_EQ(CurlHttp::address_of(HttpGet{c.endpoint, c.path, 1, 1}), c.address);
    }
}

// The numbers of a reader of records, up to the first read at its end.
std::vector<double> lines_of(const ReplayRecords& records) {
    std::vector<double> out;
    const auto reader = records();
    for (double v = reader->read_number_line(); !reader->at_end(); v = reader->read_number_line()) out.push_back(v);
    return out;
}

TEST(CurlHttp, ADownloadIsUnpackedOffTheFrameAndWhatIsNoReplayIsNoAnswer) {
    const std::string records = "0\n90\n3\n1\n2\n45\n90\n3\n2\n2\n";
    StubBoard board;
    board.replays = {{7, pack_replay(records)},
                     {8, "not packed at all"},
                     {9, pack_replay(records).substr(0, 12)},
                     {10, pack_replay(std::string(1 << 20, '0'))},
                     {11, pack_replay(std::string(1 << 16, '\n') + records)}};
    CurlHttp::Limits quick;
    quick.connect_timeout_ms = 500;
    quick.download_timeout_ms = 700;
    CurlHttp http(quick);
    SilentListener silent;
    const std::string base = board.url("/handle_score.php?x=1");
    struct Case {
        const char* what;
        std::string endpoint, path;
        int status;
        bool records;
    };
    const Case cases[] = {
        {"a kept run", base, "/replay/7", 200, true},
        {"a number with no run", base, "/replay/404", 404, false},
        {"a body that is not packed", base, "/replay/8", 0, false},
        {"a packed body cut short", base, "/replay/9", 0, false},
        {"records beyond their bound", base, "/replay/10", 0, false},
        {"a body beyond its bound", base, "/replay/11", 0, false},
        {"nobody listens", "http://127.0.0.1:" + std::to_string(closed_port()) + "/", "/replay/7", 0, false},
        {"never answers", "http://127.0.0.1:" + std::to_string(silent.port) + "/", "/replay/7", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Bounds this small make the larger bodies too big: the body's own, then what it unpacks to.
        const std::size_t limit = c.path == "/replay/11" ? 64 : 4096;
        const std::uint64_t id = http.get({c.endpoint, c.path, limit, 4096});
        const auto replies = wait_for(http, 1);
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].request, id);
        EXPECT_EQ(replies[0].status, c.status);
        EXPECT_TRUE(replies[0].body.empty());
        ASSERT_EQ(static_cast<bool>(replies[0].records), c.records);
        if (c.records) {
            // Read twice, from the start each time: a playback started again reads the same.
            EXPECT_EQ(lines_of(replies[0].records), lines_of(replies[0].records));
            EXPECT_EQ(lines_of(replies[0].records), (std::vector<double>{0, 90, 3, 1, 2, 45, 90, 3, 2, 2}));
        }
    }
    EXPECT_EQ(board.sent().front(), "/replay/7");
}

// A server with a certificate nobody vouches for: the request fails, nothing is read.
TEST(CurlHttp, HttpsIsVerified) {
    TempDir dir;
    const std::string key = dir.str() + "/key.pem", cert = dir.str() + "/cert.pem";
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
                             " -out " + cert + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no openssl to make a certificate";
    httplib::SSLServer server(cert.c_str(), key.c_str());
    bool answered = false;
    server.Post("/handle_score.php", [&answered](const httplib::Request&, httplib::Response& res) {
        answered = true;
        res.set_content("[]", "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&server] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    CurlHttp http;
    http.post({"https://127.0.0.1:" + std::to_string(port) + "/handle_score.php", {{"tagid", "t"}, {"getscore", "10"}}});
    const auto replies = wait_for(http, 1);
    server.stop();
    serving.join();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].status, 0);
    EXPECT_FALSE(answered);
}

// The game end to end over loopback: a new best posts, the leaderboards page shows it.
TEST(BoardLoopback, ANewBestPostsAndThePageShowsIt) {
    StubBoard board;
    CurlHttp http;
    OnlineDoubles online;
    online.board.set(BoardSettings::endpoint_setting, board.url());
    Harness h;
    online.wire(h.world);
    h.world.http = &http;
    h.world.app.playername = "AcePilot20";
    h.save("rushhs", 1500);
    h.world.run.score = 2000;
    h.enter(Screen::rushgameover);
    h.world.app.playername = "Nova";
    h.world.run.score = 1600;
    h.save("rushhs", 0);
    h.enter(Screen::rushgameover);
    board.wait_for_requests(2);

    h.enter(Screen::leaderboards);
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (h.only<leadercontrol>().board_player[1].empty() && Clock::now() < until) {
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const leadercontrol& t = h.only<leadercontrol>();
    EXPECT_EQ(t.board_player[0], "AcePilot20");
    EXPECT_EQ(t.board_score[0], Num(2000));
    EXPECT_EQ(t.board_player[1], "Nova");
    EXPECT_EQ(t.board_score[1], Num(1600));
    EXPECT_NE(h.canvas.find_text("2,000"), nullptr);
    const auto sent = board.sent();
    EXPECT_NE(std::find(sent.begin(), sent.end(),
                        "/handle_score.php?tagid=" + test_tag(mode_info(Mode::rush)) +
                            "&player=AcePilot20&score=2000&rules=" + std::to_string(rules_version)),
              sent.end());
}

// The page's row with a run, clicked: the run comes from the board, unpacked on the network's
// thread, and plays in its arena.
TEST(BoardLoopback, AnEntrysRunIsDownloadedAndPlayed) {
    StubBoard board;
    board.replays = {{3, pack_replay(read_all(std::filesystem::path(QUORVEX_SOURCE_DIR) / "tests" / "golden" /
                                              "rush.replay"))}};
    CurlHttp http;
    OnlineDoubles online;
    online.board.set(BoardSettings::endpoint_setting, board.url());
    Harness h;
    online.wire(h.world);
    h.world.http = &http;
    board.listed = R"([{"player":"Nova","score":68820,"verified":true,"replay":3}])";
    h.enter(Screen::leaderboards);
    auto until = Clock::now() + std::chrono::seconds(5);
    while (h.world.count<boardentry>() == 0 && Clock::now() < until) {
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(h.world.count<boardentry>(), 1);
    const leadercontrol& t = h.only<leadercontrol>();
    const FocusBox row = board_row_box(t, 1);
    h.step(at_screen(h, row.left + 40, row.top + 8).touch_down());
    h.step(at_screen(h, row.left + 40, row.top + 8).touch_up());
    until = Clock::now() + std::chrono::seconds(10);
    while (h.world.screen() == Screen::leaderboards && Clock::now() < until) {
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(h.world.screen(), Screen::rushgame);
    EXPECT_NE(std::find(board.sent().begin(), board.sent().end(), "/replay/3"), board.sent().end());
    while (h.world.screen() == Screen::rushgame) h.step();
    EXPECT_EQ(h.world.run.score, 68820);  // the golden run's own score
}

// A run played, ended with a new best, posted: the board gets the run's own records, from
// the last-run file that the storage's writer thread read once the recording had closed it.
TEST(BoardLoopback, ANewBestPostsItsRunAsTheBoardCanUnpackIt) {
    StubBoard board;
    CurlHttp http;
    OnlineDoubles online;
    online.board.set(BoardSettings::endpoint_setting, board.url());
    Harness h;
    online.wire(h.world);
    h.world.http = &http;
    h.storage.write_in_background();
    h.world.app.playername = "Nova";
    h.save("pachs", 10);
    h.enter(Screen::pacifism);
    h.step(Frame().hold({Key::a, Key::s}), 75);
    h.world.run.score = 640;
    h.enter(Screen::pacgameover);
    board.wait_for_requests(1);
    h.storage.drain();
    ASSERT_EQ(board.sent().size(), 1u);
    const std::string records = read_all(h.dir.path() / "pacreplay.txt");
    EXPECT_EQ(std::count(records.begin(), records.end(), '\n'), 75 * 5);
    const auto [body, type] = board.body_of(0);
    EXPECT_EQ(type, packed_replay_type);
    EXPECT_EQ(unpack_replay(body, std::size_t{1} << 20), records);
    EXPECT_EQ(board.sent()[0], "/handle_score.php?tagid=" + test_tag(mode_info(Mode::pacifism)) +
                                   "&player=Nova&score=640&rules=" + std::to_string(rules_version));
}

// The board going away mid-run changes nothing for the game: the table keeps its rows.
TEST(BoardLoopback, TheBoardStoppingLeavesTheTableAndTheGameRunning) {
    // Held by pointer so the test can take the board down while the client and the game go on.
    auto board = std::make_unique<StubBoard>();
    CurlHttp http;
    OnlineDoubles online;
    online.board.set(BoardSettings::endpoint_setting, board->url());
    Harness h;
    online.wire(h.world);
    h.world.http = &http;
    h.world.app.playername = "Anonymous";
    h.world.run.score = 700;
    h.enter(Screen::gameover);
    board->wait_for_requests(1);
    h.enter(Screen::leaderboards);
    click<showendscores>(h);
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (h.only<leadercontrol>().board_player[0].empty() && Clock::now() < until) {
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(h.only<leadercontrol>().board_player[0], "Anonymous");
    // The destructor joins the server thread, so the board is gone before the next click.
    board.reset();
    click<showrushscores>(h);
    // Sixty steps of at least 5 ms give a failed request some 300 ms to come back and be handled.
    for (int i = 0; i < 60; ++i) {
        h.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(h.only<leadercontrol>().board_player[0], "Anonymous");
    // The title shows that the click took effect even though no board was there to answer.
    EXPECT_EQ(h.world.app.scoretitle, "Rush");
}

}  // namespace
}  // namespace quorvex::testing
