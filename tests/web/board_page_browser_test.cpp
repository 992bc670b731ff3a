// The boards' web page as a browser shows it: the real quorvex-board on a loopback port, over
// a database filled beforehand, read by headless Chromium. Its DOM holds every row, shows a
// hostile name as text, links each replay to the very bytes kept, which the game then plays
// by hand; and no board's tag appears anywhere. A screenshot is kept beside the end-to-end
// runs' ones, to look at.
#include <gtest/gtest.h>
#include <httplib.h>
#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "board_page.h"
#include "platform/zlib/packed_replay.h"
#include "ready_boards.h"
#include "shared/mode_table.h"
#include "store.h"

extern char** environ;

namespace quorvex::board {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A program of the test's, its output in two files.
class Spawned {
public:
    Spawned(std::vector<std::string> args, const fs::path& out, const fs::path& err,
            std::vector<std::string> env)
        : out_(out), err_(err) {
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&fa, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~Spawned() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Spawned(const Spawned&) = delete;
    Spawned& operator=(const Spawned&) = delete;

    // Its exit code once it ends; -1 when it is still running at `limit`, only a fail-safe.
    int wait(std::chrono::seconds limit) {
        const auto give_up = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0 && std::chrono::steady_clock::now() < give_up) {
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) == pid_) {
                ended_ = true;
                return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            }
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }
    // The first match of `line` in its error output, once it has written it; empty when it
    // ends without.
    std::smatch await(const std::regex& line, std::chrono::seconds limit) {
        const auto give_up = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < give_up) {
            std::smatch m;
            err_text_ = slurp(err_);
            if (std::regex_search(err_text_, m, line)) return m;
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                ended_ = true;
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        return {};
    }
    [[nodiscard]] std::string out() const { return slurp(out_); }
    [[nodiscard]] std::string err() const { return slurp(err_); }

private:
    fs::path out_, err_;
    std::string err_text_;  // what await() matched against: the match points into it
    pid_t pid_ = -1;
    bool ended_ = false;
};

struct Kept {
    Mode mode;
    std::string player;
    std::int64_t score;
    std::string replay;  // packed; empty: an open board's post, without one
    std::string day{};   // as the store says it was reached
};

// One browser's whole DOM, queried with XPath.
class Dom {
public:
    explicit Dom(const std::string& html)
        : doc_(htmlReadMemory(html.data(), static_cast<int>(html.size()), "page.html", "utf-8",
                              HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET)) {}
    ~Dom() { xmlFreeDoc(doc_); }
    Dom(const Dom&) = delete;
    Dom& operator=(const Dom&) = delete;
    [[nodiscard]] bool parsed() const { return doc_ != nullptr; }

    // The text of each node the path selects, in document order.
    [[nodiscard]] std::vector<std::string> texts(const char* path) const {
        std::vector<std::string> out;
        xmlXPathContextPtr ctx = xmlXPathNewContext(doc_);
        xmlXPathObjectPtr found = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path), ctx);
        if (found && found->nodesetval)
            for (int i = 0; i < found->nodesetval->nodeNr; ++i) {
                xmlChar* text = xmlNodeGetContent(found->nodesetval->nodeTab[i]);
                out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
                xmlFree(text);
            }
        xmlXPathFreeObject(found);
        xmlXPathFreeContext(ctx);
        return out;
    }

private:
    xmlDocPtr doc_;
};

class BoardPageInBrowser : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new fs::path(fs::temp_directory_path() / ("board-page-" + std::to_string(getpid())));
        fs::create_directories(*dir_);
        kept_ = new std::vector<Kept>(fill(*dir_ / "board.db"));
        // Its port is the one its "listening" line names.
        service_ = new Spawned({QUORVEX_BOARD_BINARY, "--bind", "127.0.0.1", "--port", "0", "--db",
                                (*dir_ / "board.db").string()},
                               *dir_ / "service.out", *dir_ / "service.err",
                               {"HOME=" + dir_->string(), "PATH=/usr/bin:/bin"});
        const std::smatch m = service_->await(std::regex("listening on 127\\.0\\.0\\.1 port ([0-9]+)"), 60s);
        port_ = m.empty() ? -1 : std::stoi(m[1]);
    }
    static void TearDownTestSuite() {
        delete service_;
        delete kept_;
        std::error_code ec;
        fs::remove_all(*dir_, ec);
        delete dir_;
    }

    // The boards as players left them: open posts and verified runs (the golden replays),
    // a hostile name among them.
    static std::vector<Kept> fill(const fs::path& db) {
        std::vector<Kept> kept;
        const auto golden = [](const char* mode) {
            return pack_replay(slurp(fs::path(QUORVEX_SOURCE_DIR) / "tests/golden" / (std::string(mode) + ".replay")));
        };
        kept.push_back({Mode::rush, "Vera", 68820, golden("rush")});
        kept.push_back({Mode::rush, "<script>alert(1)</script>", 1045310, ""});
        for (int i = 0; i < 12; ++i) kept.push_back({Mode::rush, "Pilot " + std::to_string(i), 900 - 70 * i, ""});
        kept.push_back({Mode::endless, "Endless Ed", 40, golden("endless")});
        kept.push_back({Mode::endless, "Anonymous", 12500, ""});
        kept.push_back({Mode::pacifism, "Quiet Kim", 376, golden("pacifism")});

        const auto store = open_store(db.string());
        store->ensure_boards(system_random_chars);
        std::map<std::string, std::int64_t> board_of;
        for (const auto& b : store->boards()) {
            board_of[b.mode_id] = b.id;
            tags_.push_back(b.tag);
        }
        for (const Kept& k : kept) {
            const std::int64_t board = board_of[std::string(mode_info(k.mode).id)];
            if (k.replay.empty()) {
                store->post(board, k.player, k.score);
                continue;
            }
            const auto job = store->queue_run({board, k.player, k.score, 1, "127.0.0.1", k.replay}, 4);
            const auto claimed = store->claim_run(1min);
            if (!job || !claimed || claimed->job != *job) throw std::runtime_error("run not queued");
            store->judge_run(claimed->job, {true, ""});
        }
        for (Kept& k : kept)
            for (const Entry& e : store->best(board_of[std::string(mode_info(k.mode).id)], page_rows))
                if (e.player == k.player) k.day = day_of(e.at_ms);
        return kept;
    }

    // One headless Chromium run of the page with these switches; its standard output.
    static std::string browse(std::vector<std::string> switches) {
        static int runs = 0;
        const fs::path profile = *dir_ / ("chromium-" + std::to_string(++runs));
        std::vector<std::string> args{"/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu",
                                      "--no-first-run", "--user-data-dir=" + profile.string()};
        args.insert(args.end(), switches.begin(), switches.end());
        args.push_back("http://127.0.0.1:" + std::to_string(port_) + "/");
        Spawned browser(args, profile.string() + ".out", profile.string() + ".err",
                        {"HOME=" + profile.string(), "PATH=/usr/bin:/bin"});
        // Chromium is slow to start on a busy machine: the bound is only a fail-safe. (A page
        // whose name ran as a script would never finish loading: its alert() waits.)
        const int code = browser.wait(240s);
        EXPECT_EQ(code, 0) << browser.err();
        return browser.out();
    }

    static inline fs::path* dir_ = nullptr;
    static inline std::vector<Kept>* kept_ = nullptr;
    static inline std::vector<std::string> tags_;
    static inline Spawned* service_ = nullptr;
    static inline int port_ = -1;
};

TEST_F(BoardPageInBrowser, TheDomHoldsEveryRowAsTextAndNoTag) {
    ASSERT_GT(port_, 0) << service_->err();
    const std::string html = browse({"--dump-dom"});
    const Dom dom(html);
    ASSERT_TRUE(dom.parsed()) << html;

    EXPECT_EQ(dom.texts("//h2"), (std::vector<std::string>{"Rush", "Endless", "Pacifism"}));
    // Rush's rows best first, the hostile name among them as its own text.
    const auto names = dom.texts("//section[1]//tbody/tr/td[@class='name']");
    ASSERT_EQ(names.size(), 14u) << html;
    EXPECT_EQ(names[0], "<script>alert(1)</script>");
    EXPECT_EQ(names[1], "Vera");
    EXPECT_EQ(dom.texts("//section[1]//tbody/tr[1]/td[@class='score']"), std::vector<std::string>{"1,045,310"});
    EXPECT_EQ(dom.texts("//section[2]//tbody/tr/td[@class='name']"),
              (std::vector<std::string>{"Anonymous", "Endless Ed"}));
    EXPECT_EQ(dom.texts("//section[3]//tbody/tr/td[@class='name']"), std::vector<std::string>{"Quiet Kim"});
    // The name made nothing run: the page has no script at all.
    EXPECT_TRUE(dom.texts("//script").empty()) << html;

    // Each verified run is marked and linked; the open posts are neither.
    for (const Kept& k : *kept_) {
        const std::string row = "//tr[td[@class='name'][.='" + k.player + "']]";
        const auto marks = dom.texts((row + "/td[@class='mark']").c_str());
        const auto links = dom.texts((row + "//a[@href]/@href").c_str());
        const auto days = dom.texts((row + "/td[@class='day']").c_str());
        ASSERT_EQ(marks.size(), 1u) << k.player;
        EXPECT_EQ(marks[0].empty(), k.replay.empty()) << k.player;
        EXPECT_EQ(links.size(), k.replay.empty() ? 0u : 1u) << k.player;
        EXPECT_EQ(days, std::vector<std::string>{k.day}) << k.player;
    }

    for (const std::string& tag : tags_) EXPECT_EQ(html.find(tag), std::string::npos);
}

TEST_F(BoardPageInBrowser, ADownloadLinkGivesTheKeptRunWhichTheGamePlays) {
    ASSERT_GT(port_, 0) << service_->err();
    const Dom dom(browse({"--dump-dom"}));
    const auto links = dom.texts("//tr[td[@class='name'][.='Vera']]//a/@href");
    ASSERT_EQ(links.size(), 1u);
    httplib::Client client("127.0.0.1", port_);
    const auto res = client.Get(links[0]);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->body, kept_->front().replay);
    const std::string disposition = res->get_header_value("Content-Disposition");
    std::smatch name;
    ASSERT_TRUE(std::regex_match(disposition, name,
                                 std::regex("attachment; filename=\"(quorvex-rush-[0-9]+\\.replay)\"")))
        << disposition;

    // Saved as the browser would, and played by hand as the README says.
    const fs::path saved = *dir_ / name[1].str();
    std::ofstream(saved, std::ios::binary) << res->body;
    Spawned game({QUORVEX_GAME_BINARY, "--replay", saved.string(), "--mode", "rush"}, *dir_ / "game.out",
                 *dir_ / "game.err",
                 {"HOME=" + dir_->string(), "PATH=/usr/bin:/bin", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(game.wait(240s), 0) << game.err();
    EXPECT_NE(game.out().find("\"score\":68820"), std::string::npos) << game.out();
}

TEST_F(BoardPageInBrowser, AScreenshotIsKeptToLookAt) {
    ASSERT_GT(port_, 0) << service_->err();
    const fs::path shot = fs::path(QUORVEX_SHOT_DIR) / "e2e-web-board-page.png";
    fs::remove(shot);
    browse({"--screenshot=" + shot.string(), "--window-size=1280,900", "--hide-scrollbars"});
    const std::string png = slurp(shot);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    std::printf("board page: screenshot %s\n", shot.c_str());
}

}  // namespace
}  // namespace quorvex::board
