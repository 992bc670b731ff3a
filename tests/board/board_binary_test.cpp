// The quorvex-board program itself: its command line, the one time it shows the tags, and a
// clean stop on SIGTERM.
#include <gtest/gtest.h>

#include <filesystem>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "board_support.h"
#include "pg_server.h"
#include "pg_store.h"

extern char** environ;

namespace quorvex::board {
namespace {

using testing::TempDir;

// Reads the whole file afresh at each call, so a caller can poll output that a running child is
// still writing. A file that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Keeps the tag lines in their order and drops the rest, so that two outputs can be compared
// although their board_endpoint lines name different ports.
std::vector<std::string> tag_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("board_tag_", 0) == 0) lines.push_back(line);
    return lines;
}

// One run of the program with its output in files of `dir` and a home of its own.
class Program {
public:
    // `wrapper`, when given, runs the program: its words come first, then the program's.
    Program(const TempDir& dir, std::vector<std::string> args, std::vector<std::string> env = {},
            std::vector<std::string> wrapper = {})
        : out_(dir.file("out")), err_(dir.file("err")) {
        // The child sees only what is in `env`, nothing of the test's own environment, so a
        // QUORVEX_BOARD_DB set in the developer's shell cannot change a result. With HOME and
        // XDG_DATA_HOME inside the test's folder, the default database lands there too.
        env.push_back("HOME=" + dir.path());
        env.push_back("XDG_DATA_HOME=" + dir.file("data"));
        env.push_back("PATH=/usr/bin:/bin");
        // The binary goes in front of the options and then the wrapper in front of the binary, so
        // the order of these two inserts matters. The front word is what gets spawned: the
        // wrapper's program if there is one, else the binary.
        args.insert(args.begin(), QUORVEX_BOARD_BINARY);
        args.insert(args.begin(), wrapper.begin(), wrapper.end());
        const std::string path = args.front();
        // Both arrays point into the strings of `args` and `env`, so neither vector may change
        // from here until the spawn. Each array ends with a null pointer, which is how posix_spawn
        // finds its end.
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // Files rather than pipes: a child that writes much cannot block on a reader that is not
        // there, and its output can still be read after it has ended. O_TRUNC empties the file of
        // an earlier run but keeps its inode, which the JOURNAL_STREAM test relies on.
        posix_spawn_file_actions_addopen(&fa, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&fa, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, path.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    // Ends and reaps a child that wait() has not collected, for instance when a failed ASSERT
    // leaves the test early, so that no service outlives its test or holds on to its database.
    ~Program() {
        // A status of 0 or more means the child was already reaped, and its pid may by then belong
        // to another process. A pid of -1 must not get to kill(), where it stands for every
        // process the user may signal.
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would hold the same pid, and both destructors would try to kill and reap it.
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The exit code, or -1 when it has not ended within the time.
    int wait(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        // The limit counts the sleeps, not the clock: the default of 10 seconds is 400 polls of 25
        // ms, and a little more in real time. Collect a child once; after it has been reaped, a
        // further call finds nothing and returns -1 when the whole limit is used up.
        for (auto waited = std::chrono::milliseconds(0); waited < limit; waited += step) {
            int st = 0;
            // With WNOHANG the call returns 0 while the child still runs, so only its own pid
            // means that `st` was filled in.
            if (waitpid(pid_, &st, WNOHANG) == pid_) {
                // An end by a signal is given as 128 plus its number, as shells do: SIGKILL is 9
                // and gives 137, which stays apart from the program's own codes 0, 1 and 2.
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                return status_;
            }
            std::this_thread::sleep_for(step);
        }
        return -1;
    }
    // The port from its "listening" line, or -1.
    int port() {
        // The tests pass --port 0, for which the system picks a free port, so this line is the one
        // place to learn it. Seeing it also tells the test that the service is ready for requests.
        const std::regex line("listening on 127\\.0\\.0\\.1 port ([0-9]+)");
        // 400 rounds of 25 ms are about 10 seconds. A child that has already ended is not noticed
        // here: the loop runs to its end and gives -1, and the callers then show err() to tell
        // why.
        for (int i = 0; i < 400; ++i) {
            std::smatch m;
            const std::string text = slurp(err_);
            if (std::regex_search(text, m, line)) return std::stoi(m[1]);
            std::this_thread::sleep_for(step);
        }
        return -1;
    }
    // For use before wait() has collected the child, as the pid is no longer its own afterwards.
    void signal(int sig) { kill(pid_, sig); }
    [[nodiscard]] std::string out() const { return slurp(out_); }
    [[nodiscard]] std::string err() const { return slurp(err_); }

private:
    // The pause between two polls, in wait() and port() alike.
    static constexpr std::chrono::milliseconds step{25};
    std::string out_, err_;
    // Stays -1 when the spawn failed.
    pid_t pid_ = -1;
    // Stays -1 until wait() has reaped the child; the destructor reads it to know whether there is
    // still something to kill.
    int status_ = -1;
};

// Help and version answer on standard output with code 0. A wrong command line gives code 2, one
// line on standard error and nothing on standard output, so a script that reads the output never
// takes an error for an answer.
TEST(BoardProgram, CommandLine) {
    TempDir dir;
    {
        Program p(dir, {"--help"});
        EXPECT_EQ(p.wait(), 0);
        EXPECT_NE(p.out().find("--print-config"), std::string::npos);
    }
    {
        Program p(dir, {"--version"});
        EXPECT_EQ(p.wait(), 0);
        EXPECT_EQ(p.out(), std::string("quorvex-board ") + QUORVEX_BOARD_VERSION + "\n");
    }
    // One row for each way to get it wrong: an unknown option, a port above 65535, a value left
    // out, an empty value, a value for an option that takes none, and a stray word. After "--"
    // even --help is a plain word, so it is refused as well.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--frobnicate"}, {"--port", "70000"}, {"--port"}, {"--bind="}, {"--help=yes"}, {"stray"},
             {"--", "--help"}}) {
        Program p(dir, args);
        EXPECT_EQ(p.wait(), 2) << args[0];
        const std::string err = p.err();
        // Exactly one newline means that the message is a complete line and that no usage text
        // follows it.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("(see --help)"), std::string::npos) << err;
        EXPECT_TRUE(p.out().empty());
    }
}

// Three runs on one database: the first makes the boards and shows their tags, the second finds
// them there and shows nothing, and the third prints them on request without serving.
TEST(BoardProgram, ShowsTheTagsOnceServesAndStopsCleanly) {
    TempDir dir;
    const std::string db = dir.file("board.db");
    // Lives outside the first block because the next run truncates the file that held this text.
    std::string tags_shown;
    {
        Program p(dir, {"--port", "0", "--open-boards", "--db", db});
        const int port = p.port();
        ASSERT_GT(port, 0) << p.err();
        // Read once, without polling: the tags have to be written by the time the "listening" line
        // is seen.
        tags_shown = p.out();
        httplib::Client client("127.0.0.1", port);
        // A second connection to the file the service has open. It comes after port(), when the
        // boards are sure to exist.
        BoardStore store(db);
        for (const auto& info : mode_table)
            EXPECT_NE(tags_shown.find(std::string(info.board_tag_setting) + " = " +
                                      testing::tag_of(store, info.mode)),
                      std::string::npos)
                << tags_shown;
        EXPECT_NE(tags_shown.find("board_endpoint = http://127.0.0.1:" + std::to_string(port) +
                                  "/handle_score.php"),
                  std::string::npos);
        auto res = client.Post(testing::post_query(testing::tag_of(store, Mode::rush), "Ace", "12"));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        p.signal(SIGTERM);
        EXPECT_EQ(p.wait(), 0);
        EXPECT_NE(p.err().find("stopped"), std::string::npos);
        // Whoever has a tag can post to its board, so the log must not hold one. The check comes
        // after wait(), when the log is complete.
        for (const auto& b : store.boards()) EXPECT_EQ(p.err().find(b.tag), std::string::npos);
    }
    {
        // A later start keeps the boards and shows no tag; SIGINT stops it as well.
        Program p(dir, {"--port", "0", "--open-boards", "--db", db});
        const int port = p.port();
        ASSERT_GT(port, 0) << p.err();
        EXPECT_TRUE(p.out().empty()) << p.out();
        httplib::Client client("127.0.0.1", port);
        BoardStore store(db);
        auto res = client.Post(testing::read_query(testing::tag_of(store, Mode::rush)));
        ASSERT_TRUE(res);
        // The 12 posted in the first run is read back in the second, so it came from the disk and
        // not from the memory of a process.
        EXPECT_EQ(res->body, R"([{"player":"Ace","score":12,"verified":false,"replay":null}])");
        p.signal(SIGINT);
        EXPECT_EQ(p.wait(), 0);
        for (const auto& b : store.boards()) EXPECT_EQ(p.err().find(b.tag), std::string::npos);
    }
    {
        // On request, the same lines as the first start (here for another port).
        Program p(dir, {"--print-config", "--db", db, "--port", "9000"});
        EXPECT_EQ(p.wait(), 0);
        const std::string printed = p.out();
        // The ports differ, 9000 here and a free one before, so only the tag lines are compared.
        EXPECT_EQ(tag_lines(printed), tag_lines(tags_shown));
        // Without this count, two outputs with no tag lines at all would pass as equal.
        EXPECT_EQ(tag_lines(printed).size(), 3u);
        EXPECT_NE(printed.find("board_endpoint = http://127.0.0.1:9000/handle_score.php\n"),
                  std::string::npos);
    }
}

// The packaged service's settings reach it through its environment, as its unit hands
// them over; an option given wins.
TEST(BoardProgram, TakesItsSettingsFromTheEnvironment) {
    TempDir dir;
    const std::string db = dir.file("from-env.db");
    {
        // The boards are made first because --print-config makes none itself and ends with 1 when
        // there are none.
        BoardStore store(db);
        store.ensure_boards(system_random_chars);
    }
    {
        Program p(dir, {"--print-config"}, {"QUORVEX_BOARD_DB=" + db, "QUORVEX_BOARD_PORT=9100"});
        EXPECT_EQ(p.wait(), 0) << p.err();
        EXPECT_NE(p.out().find("board_endpoint = http://127.0.0.1:9100/handle_score.php\n"), std::string::npos)
            << p.out();
    }
    {
        // Both give a port, 9200 as an option and 9100 in the environment, and the endpoint shows
        // the option's.
        Program p(dir, {"--print-config", "--port", "9200"}, {"QUORVEX_BOARD_DB=" + db, "QUORVEX_BOARD_PORT=9100"});
        EXPECT_EQ(p.wait(), 0) << p.err();
        EXPECT_NE(p.out().find("board_endpoint = http://127.0.0.1:9200/handle_score.php\n"), std::string::npos)
            << p.out();
    }
    {
        // The message names the variable and not --port, so the reader knows where to look; the
        // whole text is compared, as is the code 2 that a wrong option gets too.
        Program p(dir, {"--print-config"}, {"QUORVEX_BOARD_DB=" + db, "QUORVEX_BOARD_PORT=high"});
        EXPECT_EQ(p.wait(), 2);
        EXPECT_EQ(p.err(), "quorvex-board: QUORVEX_BOARD_PORT wants 0 to 65535 (see --help)\n");
    }
}

// The parameter is the signal that ends the service.
class EveryAnsweredPost : public ::testing::TestWithParam<int> {};

// Stopped cleanly or killed outright, the service has answered 200 only for posts on disk.
TEST_P(EveryAnsweredPost, IsKeptWhenTheServiceEnds) {
    // The promise is tested in one direction: a name answered with 200 must be in the store
    // afterwards. A post that was stored but whose answer got lost is allowed.
    const int sig = GetParam();
    TempDir dir;
    const std::string db = dir.file("board.db");
    Program p(dir, {"--port", "0", "--open-boards", "--db", db, "--rate", "100000", "--burst", "100000"});
    const int port = p.port();
    ASSERT_GT(port, 0) << p.err();
    std::string tag;
    {
        BoardStore store(db);
        tag = testing::tag_of(store, Mode::endless);
    }
    // Four players post while the service is told to stop; each post has a name of its own.
    constexpr int threads = 4, posts = 300;
    // One list for each thread, so no lock is needed; the main thread reads them only after the
    // join.
    std::vector<std::vector<std::string>> acked(threads);
    // Written by the four threads and read by the main one while they run, hence atomic.
    std::atomic<int> answered{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(5, 0);
            for (int i = 0; i < posts; ++i) {
                // Thread 2 sends its post 17 as "c17". A board keeps one row for each player, so a
                // repeated name would hide a lost post behind a kept one.
                std::string name(1, static_cast<char>('a' + t));
                name.append(std::to_string(i));
                auto res = client.Post(testing::post_query(tag, name, "1"));
                // No answer means the service has gone. This post counts as neither kept nor lost,
                // and further tries would fail as well.
                if (!res) break;
                if (res->status == 200) acked[static_cast<std::size_t>(t)].push_back(name);
                ++answered;
            }
        });
    // Waits for 40 answers, but no longer than about 400 * 5 ms = 2 seconds, so that the signal
    // falls among the posts and not before the first of them.
    for (int i = 0; i < 400 && answered < 40; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    p.signal(sig);
    for (auto& th : pool) th.join();
    // A kill shows as 128 + 9 = 137; after SIGTERM the program must end by itself with 0, even
    // with posts under way.
    EXPECT_EQ(p.wait(), sig == SIGKILL ? 128 + SIGKILL : 0);

    // Opened only after the service has ended. After a kill, this is also where SQLite recovers
    // what was committed to its log but not yet moved into the main file.
    BoardStore store(db);
    std::set<std::string> kept;
    // The limit of 100000 rows is far above the 1200 names, so a name missing from the set is
    // missing from the board.
    for (const auto& b : store.boards())
        if (b.mode_id == "endless")
            for (const auto& e : store.best(b.id, 100000)) kept.insert(e.player);
    std::size_t total = 0;
    for (const auto& names : acked)
        for (const auto& n : names) {
            ++total;
            EXPECT_TRUE(kept.count(n)) << n;
        }
    // With no posts acknowledged the loop above would check nothing and pass; this makes sure that
    // it had work.
    EXPECT_GE(total, 40u);
}

// Names the two runs "killed" and "stopped" in the test's output instead of by number.
INSTANTIATE_TEST_SUITE_P(BoardProgram, EveryAnsweredPost, ::testing::Values(SIGTERM, SIGKILL),
                         [](const auto& run) { return run.param == SIGKILL ? "killed" : "stopped"; });

// A request by hand on a connection of its own: the status and the body.
std::pair<int, std::string> ask(int port, const std::string& target) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(5, 0);
    auto res = client.Post(target);
    // A request without any reply becomes status 0, which fails every comparison with 200 or 503
    // in the callers instead of reading an empty result.
    return res ? std::pair{res->status, res->body} : std::pair{0, std::string()};
}

TEST(BoardProgram, ADamagedDatabaseIsRefusedWithOneLine) {
    TempDir dir;
    const std::string db = dir.file("board.db");
    {
        // A board with enough entries to fill pages beyond the first.
        BoardStore store(db);
        store.ensure_boards(system_random_chars);
        std::vector<PostRow> rows;
        // Board 1, a name of its own for each row so that none merge, and the number as the score.
        for (int i = 0; i < 3000; ++i) rows.push_back({1, "player" + std::to_string(i), i});
        store.post_all(rows);
    }
    // Taken after the store has closed, when SQLite has moved its log into the main file, so the
    // size covers all the rows.
    const auto size = std::filesystem::file_size(db);
    ASSERT_GT(size, 4u * 4096);
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    // Both cases work on the same file, and their order counts: the first needs the good first
    // page, which the second replaces.
    const std::vector<Case> cases = {
        {"pages overwritten", [&] {
             // Opened for reading and writing so that the file is not truncated. The first 4096
             // bytes, which hold SQLite's header, stay as they were: the file still looks like a
             // database, and the damage shows only in the pages behind.
             std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(4096);
             const std::string junk(size - 4096, '\x55');
             f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         }},
        {"not a database", [&] { std::ofstream(db, std::ios::trunc) << std::string(8192, 'q'); }},
    };
    for (const auto& c : cases) {
        c.damage();
        const auto before = std::filesystem::file_size(db);
        Program p(dir, {"--port", "0", "--open-boards", "--db", db});
        // Code 1 is for a start that fails on its database, 2 for a wrong command line.
        EXPECT_EQ(p.wait(), 1) << c.what;
        const std::string err = p.err();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": " << err;
        // The refusal has to come before the port is opened, so that no player ever gets to a
        // service with a broken store.
        EXPECT_EQ(err.find("listening"), std::string::npos) << c.what;
        EXPECT_NE(err.find(db), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(std::filesystem::file_size(db), before) << c.what;  // left as it was
    }
}

TEST(BoardProgram, ADatabaseDeletedOrReplacedUnderItIsNoLongerAcknowledged) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> change;
    };
    const std::vector<Case> cases = {
        {"deleted", [](const TempDir& dir) {
             // On Linux a deleted file lives on while a process has it open, so the service's
             // writes could go on succeeding into a file nobody will find again. It has to notice
             // the loss itself.
             for (const char* f : {"board.db", "board.db-wal", "board.db-shm"})
                 std::filesystem::remove(dir.file(f));
         }},
        {"replaced", [](const TempDir& dir) {
             {
                 BoardStore other(dir.file("other.db"));
                 other.ensure_boards(system_random_chars);
             }
             // The rename puts another file under the same path in one step, while the service
             // still holds the old one. The other store is closed by then.
             std::filesystem::rename(dir.file("other.db"), dir.file("board.db"));
         }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string db = dir.file("board.db");
        Program p(dir, {"--port", "0", "--open-boards", "--db", db});
        const int port = p.port();
        ASSERT_GT(port, 0) << p.err();
        std::string tag;
        {
            BoardStore store(db);
            tag = testing::tag_of(store, Mode::rush);
        }
        // Shows that posts and the health check work before the change, so that the 503s below
        // come from the change.
        EXPECT_EQ(ask(port, testing::post_query(tag, "Ace", "10")).first, 200) << c.what;
        EXPECT_EQ(ask(port, health_path).first, 200) << c.what;
        c.change(dir);
        // Two posts, as the refusal must last and not hit only the first one after the change.
        EXPECT_EQ(ask(port, testing::post_query(tag, "Bob", "20")).first, 503) << c.what;
        EXPECT_EQ(ask(port, testing::post_query(tag, "Cy", "30")).first, 503) << c.what;
        EXPECT_EQ(ask(port, health_path).first, 503) << c.what;
        p.signal(SIGTERM);
        // Losing the database does not take the program down: it goes on answering and still stops
        // with 0 when told to.
        EXPECT_EQ(p.wait(), 0) << c.what;
        const std::string err = p.err();
        EXPECT_NE(err.find("deleted or replaced"), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(err.find(tag), std::string::npos) << c.what;
    }
}

TEST(BoardProgram, OnAReadOnlyFileSystemItServesTheBoardsAndRefusesPosts) {
    TempDir dir;
    const std::string db = dir.file("board.db");
    {
        BoardStore store(db);
        store.ensure_boards(system_random_chars);
        // The row goes to board 1, which the read below expects to be the rush board.
        store.post(1, "Ace", 77);
    }
    // A mount namespace of its own in which the test's folder is read-only.
    const std::vector<std::string> read_only = {
        "/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh", "-c",
        "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && shift && exec \"$@\"",
        dir.path(), "--"};
    {
        // A trial of the wrapper with --version, as making a mount namespace needs rights that a
        // test run may lack. After its script, sh takes the folder as $0 and "--" as $1; shift
        // drops the latter and exec runs the rest. With exec the program replaces the shell under
        // the same pid, so signals and exit codes are its own.
        Program probe(dir, {"--version"}, {}, read_only);
        if (probe.wait() != 0) GTEST_SKIP() << "no mount namespace here: " << probe.err();
    }
    // The service can still write its output here, because descriptors 1 and 2 were opened before
    // the folder became read-only.
    Program p(dir, {"--port", "0", "--open-boards", "--db", db}, {}, read_only);
    const int port = p.port();
    ASSERT_GT(port, 0) << p.err();
    std::string tag;
    {
        BoardStore store(db, BoardStore::Access::read_only);
        tag = testing::tag_of(store, Mode::rush);
    }
    EXPECT_EQ(ask(port, testing::read_query(tag)), (std::pair<int, std::string>{200, R"([{"player":"Ace","score":77,"verified":false,"replay":null}])"}));
    EXPECT_EQ(ask(port, testing::post_query(tag, "Bob", "5")).first, 503);
    // The health check fails although reads are still served, because a post cannot be kept.
    EXPECT_EQ(ask(port, health_path).first, 503);
    p.signal(SIGTERM);
    EXPECT_EQ(p.wait(), 0);
    const std::string err = p.err();
    EXPECT_NE(err.find("read-only"), std::string::npos) << err;
    // Outside the child's namespace the folder was writable all along, so the store opens here as
    // usual; Bob's refused post has left no row.
    BoardStore after(db);
    EXPECT_EQ(after.best(1, 10), (std::vector<Entry>{{"Ace", 77}}));
}

TEST(BoardProgram, OnPostgreSQLItServesRestartsAndNeverShowsThePassword) {
    testing::PgServer* pg = testing::PgServer::shared();
    if (!pg) GTEST_SKIP() << testing::PgServer::why();
    // The server trusts its socket, so any password passes; it must show up nowhere.
    std::string db = pg->fresh_database();
    // Puts a password into the connection string. Should the text not be there, find gives npos
    // and replace throws, so the test cannot run on without the password it looks for.
    db.replace(db.find("user=quorvex"), std::string("user=quorvex").size(),
               "user=quorvex&password=s3cretpass");
    TempDir dir;
    std::string first_out;
    {
        Program p(dir, {"--port", "0", "--open-boards", "--db", db});
        const int port = p.port();
        ASSERT_GT(port, 0) << p.err();
        first_out = p.out();
        EXPECT_EQ(tag_lines(first_out).size(), 3u);
        const PgStore store(db);
        EXPECT_EQ(ask(port, testing::post_query(testing::tag_of(store, Mode::rush), "Ace", "12")).first, 200);
        EXPECT_EQ(ask(port, health_path).first, 200);
        p.signal(SIGTERM);
        EXPECT_EQ(p.wait(), 0);
        EXPECT_NE(p.err().find("PostgreSQL database"), std::string::npos) << p.err();
        // Looked for in both streams, once the program has ended and nothing more can be added.
        EXPECT_EQ((p.out() + p.err()).find("s3cretpass"), std::string::npos);
    }
    {
        Program p(dir, {"--port", "0", "--open-boards", "--db", db});
        const int port = p.port();
        ASSERT_GT(port, 0) << p.err();
        EXPECT_TRUE(p.out().empty());  // the boards were there
        const PgStore store(db);
        EXPECT_EQ(ask(port, testing::read_query(testing::tag_of(store, Mode::rush))),
                  (std::pair<int, std::string>{200, R"([{"player":"Ace","score":12,"verified":false,"replay":null}])"}));
        p.signal(SIGTERM);
        EXPECT_EQ(p.wait(), 0);
        EXPECT_EQ((p.out() + p.err()).find("s3cretpass"), std::string::npos);
    }
    Program p(dir, {"--print-config", "--db", db});
    EXPECT_EQ(p.wait(), 0) << p.err();
    EXPECT_EQ(tag_lines(p.out()), tag_lines(first_out));
    // A database that cannot be reached: one line, without the password.
    db.replace(db.find("port=5432"), std::string("port=5432").size(), "port=5999");
    Program away(dir, {"--port", "0", "--db", db});
    EXPECT_EQ(away.wait(), 1);
    const std::string err = away.err();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.find("s3cretpass"), std::string::npos) << err;
}

TEST(BoardProgram, WhilePostgreSQLIsAwayNoPostIsAcknowledged) {
    // A server of this test's own, because it is stopped below; the shared one would go away under
    // other tests.
    auto pg = testing::PgServer::own();
    if (!pg) GTEST_SKIP() << testing::PgServer::why();
    const std::string db = pg->fresh_database();
    TempDir dir;
    Program p(dir, {"--port", "0", "--open-boards", "--db", db});
    const int port = p.port();
    ASSERT_GT(port, 0) << p.err();
    std::string tag;
    {
        const PgStore store(db);
        tag = testing::tag_of(store, Mode::rush);
    }
    EXPECT_EQ(ask(port, testing::post_query(tag, "Ace", "10")).first, 200);
    pg->stop();
    // Refused rather than held back for later: the list at the end has no Bob.
    EXPECT_EQ(ask(port, testing::post_query(tag, "Bob", "20")).first, 503);
    EXPECT_EQ(ask(port, health_path).first, 503);
    // Back again: the service connects anew and keeps posts as before.
    ASSERT_TRUE(pg->start());
    // The first post after the return must already succeed, with no restart of the program and no
    // failed try before it.
    EXPECT_EQ(ask(port, testing::post_query(tag, "Cy", "30")).first, 200);
    EXPECT_EQ(ask(port, health_path).first, 200);
    p.signal(SIGTERM);
    EXPECT_EQ(p.wait(), 0);
    const PgStore store(db);
    for (const auto& b : store.boards())
        if (b.tag == tag) {
            // The exact list, best first: Cy's 30 from after the outage, Ace's 10 from before it,
            // and nothing of the refused post.
            EXPECT_EQ(store.best(b.id, 10), (std::vector<Entry>{{"Cy", 30}, {"Ace", 10}}));
        }
}

TEST(BoardProgram, UnderSystemdTheFirstStartKeepsTheTagsOutOfTheJournal) {
    TempDir dir;
    // The journal is told apart by the device and inode of standard output.
    { std::ofstream(dir.file("out")).flush(); }
    // The file has to exist before the spawn, since its numbers go into the child's environment.
    // The spawn truncates the same file, so the child's standard output has this very device and
    // inode.
    struct stat st {};
    ASSERT_EQ(stat(dir.file("out").c_str(), &st), 0);
    // The form systemd uses for JOURNAL_STREAM: device and inode in decimal with a colon between.
    const std::string stream = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    Program p(dir, {"--port", "0", "--open-boards", "--db", dir.file("board.db")}, {"JOURNAL_STREAM=" + stream});
    ASSERT_GT(p.port(), 0) << p.err();
    p.signal(SIGTERM);
    EXPECT_EQ(p.wait(), 0);
    const std::string out = p.out();
    // In place of the tags the output names the option that prints them.
    EXPECT_NE(out.find("--print-config"), std::string::npos) << out;
    BoardStore store(dir.file("board.db"));
    // The boards were made all the same; without this check the loop below could pass on an empty
    // list.
    ASSERT_EQ(store.boards().size(), 3u);
    for (const auto& b : store.boards()) {
        EXPECT_EQ(out.find(b.tag), std::string::npos);
        EXPECT_EQ(p.err().find(b.tag), std::string::npos);
    }
}

TEST(BoardProgram, TheDatabaseMayComeFromTheEnvironment) {
    // As the systemd unit gives it, from a file that may hold a password.
    TempDir dir;
    const std::string db = dir.file("from-env.db");
    Program p(dir, {"--port", "0", "--open-boards"}, {"QUORVEX_BOARD_DB=" + db});
    ASSERT_GT(p.port(), 0) << p.err();
    p.signal(SIGTERM);
    EXPECT_EQ(p.wait(), 0);
    EXPECT_TRUE(std::filesystem::exists(db));
    EXPECT_FALSE(std::filesystem::exists(dir.file("data")));  // not the default
    // The variable names a database that has boards by now, so a code of 0 would mean that it had
    // won over the option.
    Program given(dir, {"--print-config", "--db", dir.file("given.db")}, {"QUORVEX_BOARD_DB=" + db});
    EXPECT_EQ(given.wait(), 1);  // --db wins, and that one has no boards
}

TEST(BoardProgram, PrintConfigBeforeTheFirstStartMakesNothing) {
    // Run as root before the service's first start, a file made here would belong to root.
    TempDir dir;
    // Program sets XDG_DATA_HOME to the folder "data" of the test, and this is the default path
    // below it.
    const std::string db = dir.file("data") + "/quorvex-board/board.db";
    {
        Program p(dir, {"--print-config"});
        EXPECT_EQ(p.wait(), 1);
        const std::string err = p.err();
        EXPECT_NE(err.find("no boards yet"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_TRUE(p.out().empty());
        EXPECT_FALSE(std::filesystem::exists(dir.file("data"))) << "made a folder or a file";
    }
    {
        // The service makes the default database in the data directory, for its user alone.
        Program p(dir, {"--port", "0", "--open-boards"});
        ASSERT_GT(p.port(), 0) << p.err();
        p.signal(SIGTERM);
        EXPECT_EQ(p.wait(), 0);
        ASSERT_TRUE(std::filesystem::exists(db));
        // The file holds the tags, so no bit for the group or for others may be set, whatever the
        // owner's bits are.
        const auto perms = std::filesystem::status(db).permissions();
        EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
                  std::filesystem::perms::none);
    }
    // The same command that ended with 1 above now succeeds, as the service has made the boards in
    // between.
    Program p(dir, {"--print-config"});
    EXPECT_EQ(p.wait(), 0) << p.err();
    EXPECT_EQ(tag_lines(p.out()).size(), 3u);
}

}  // namespace
}  // namespace quorvex::board
