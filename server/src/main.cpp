// quorvex-board: the score-board service the game posts its high scores to.
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "board_config.h"
#include "board_server.h"
#include "board_store.h"
#include "group_commit.h"
#include "ready_boards.h"
#include "refusal_log.h"
#include "run_verifiers.h"
#include "verdict_wait.h"
#include "options.h"
#include "score_handler.h"
#include "shared/mode_table.h"

#ifndef QUORVEX_BOARD_VERSION
#define QUORVEX_BOARD_VERSION "unknown"
#endif

namespace {

using namespace quorvex::board;

// True when standard output is the systemd journal: the tags must not end up in a log.
bool stdout_is_journal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    struct stat st {};
    if (!stream || fstat(STDOUT_FILENO, &st) != 0) return false;
    unsigned long long dev = 0, ino = 0;
    if (std::sscanf(stream, "%llu:%llu", &dev, &ino) != 2) return false;
    return dev == static_cast<unsigned long long>(st.st_dev) &&
           ino == static_cast<unsigned long long>(st.st_ino);
}

void announce_new_boards(const Store& store, const std::string& endpoint,
                         const std::string& db) {
    if (stdout_is_journal()) {
        std::printf("quorvex-board: made the three boards; `quorvex-board --print-config --db %s`"
                    " shows the lines for the game's board.ini\n",
                    db.c_str());
    } else {
        std::printf("quorvex-board: made the three boards. Give every game that posts here these\n"
                    "lines in ~/.config/quorvex/board.ini (the tags let anyone post: share them\n"
                    "only with your players; `quorvex-board --print-config` shows them again):\n\n"
                    "%s\n",
                    board_ini(store.boards(), endpoint).c_str());
    }
    std::fflush(stdout);
}

// The lines for the game's board.ini, from a database opened only to read: run as root before
// the service's first start, it must not leave a file the service's user cannot open.
int print_config(const Options& o, const std::string& db) {
    try {
        const auto store = open_store(db, Store::Access::read_only);
        const auto boards = store->boards();
        if (boards.size() < std::size(quorvex::mode_table)) throw NoBoardsYet("");
        std::fputs(board_ini(boards, endpoint_for(o.bind, o.port)).c_str(), stdout);
        return stdout_flushed() ? 0 : 1;
    } catch (const NoBoardsYet&) {
        const std::string where = is_postgres_address(db) ? "the PostgreSQL database" : db;
        std::fprintf(stderr, "quorvex-board: no boards yet in %s; the service makes them at its"
                             " first start\n", where.c_str());
        return 1;
    }
}

int serve(const Options& o, const std::string& db) {
    const auto opened = open_store(db);
    Store& store = *opened;
    const bool made = store.ensure_boards(system_random_chars);
    if (!store.writable())
        std::fprintf(stderr, "quorvex-board: %s cannot be written: serving the boards read-only,"
                             " posts get 503\n", store.where().c_str());

    // The signals are taken by one thread of our own, so stopping happens outside a signal
    // handler; every thread made after this inherits the block.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // Each connection is a descriptor: the usual soft limit of 1024 would be reached before
    // the server's own cap on connections.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    ReadyBoards ready(store);
    // Another instance on the same database kept a post: this one's ready reply is made again.
    store.watch([&ready](std::int64_t board) { ready.refresh(board); });
    struct Unwatch {
        Store& store;
        ~Unwatch() { store.stop_watching(); }
    } unwatch{store};
    GroupCommit commit(store, ready);
    FloodGate gate(o.flood);
    VerdictWait verdicts(store);
    VerifierSettings verifying;
    verifying.workers = verifier_threads(o, std::thread::hardware_concurrency());
    RunVerifiers verifiers(store, ready, verifying,
                           [&verdicts](std::int64_t job, const RunOutcome& outcome) {
                               verdicts.judged(job, outcome);
                           });
    ScoreHandler handler(store, ready, commit, gate, {verifiers, verdicts, o.open_boards});
    RefusalLog log([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    ServerLimits limits;
    limits.per_address = o.per_address;
    BoardServer server(handler, ready, store, limits, &log);
    const int port = server.bind(o.bind, o.port);
    if (port < 0) {
        std::fprintf(stderr, "quorvex-board: cannot listen on %s port %d\n", o.bind.c_str(),
                     o.port);
        if (made) std::fprintf(stderr, "quorvex-board: the boards are made; --print-config shows"
                                       " the game's settings\n");
        return 1;
    }
    if (made)
        announce_new_boards(store, endpoint_for(o.bind, port),
                            is_postgres_address(db) ? std::string("ADDRESS") : db);
    std::fprintf(stderr, "quorvex-board: listening on %s port %d, boards in %s, %s, %d verifier%s\n",
                 o.bind.c_str(), port, store.where().c_str(),
                 o.open_boards ? "open (posts without a run kept unverified)" : "verified",
                 verifying.workers, verifying.workers == 1 ? "" : "s");

    std::thread watcher([&] {
        int sig = 0;
        sigwait(&stop_signals, &sig);
        // The runs being played are given up (handed back to wait for the next start) and the posts
        // waiting for them answered as queued; then the server answers what it took.
        verifiers.stop();
        verdicts.stop();
        server.stop();
    });
    const bool ok = server.run();
    // The server may also end on its own (an error): wake the watcher so it can be joined.
    pthread_kill(watcher.native_handle(), SIGTERM);
    watcher.join();
    commit.stop();  // after the server: the posts it took are answered first
    std::fprintf(stderr, "quorvex-board: stopped\n");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const ParsedOptions parsed = parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::fprintf(stderr, "%s\n", parsed.error.c_str());
        return 2;
    }
    const Options& o = *parsed.options;
    if (o.help) {
        std::fputs(usage_text().c_str(), stdout);
        return stdout_flushed() ? 0 : 1;
    }
    if (o.version) {
        std::printf("quorvex-board %s\n", QUORVEX_BOARD_VERSION);
        return stdout_flushed() ? 0 : 1;
    }

    // The database holds the tags, which let anyone post: readable by this user alone.
    umask(077);
    std::string db = o.db;
    if (db.empty()) {
        db = default_db_path();
        if (db.empty()) {
            std::fprintf(stderr, "quorvex-board: no HOME or XDG_DATA_HOME; give --db PATH\n");
            return 1;
        }
    }
    try {
        if (o.print_config) return print_config(o, db);
        if (o.db.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(std::filesystem::path(db).parent_path(), ec);
        }
        return serve(o, db);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvex-board: %s\n", e.what());
        return 1;
    }
}
