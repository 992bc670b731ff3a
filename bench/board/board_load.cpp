// A bounded loopback load on the score-board service: a real server on a free port, a
// number of client threads each sending a fixed number of posts, then of reads. Prints the
// requests per second and the latency percentiles of each kind.
//
//   quorvex_board_load [--threads N] [--requests N] [--keep-alive]
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "board_server.h"
#include "board_store.h"
#include "flood_gate.h"
#include "group_commit.h"
#include "ready_boards.h"
#include "score_handler.h"
#include "shared/mode_table.h"

namespace {

using namespace quorvex::board;
using Ms = std::chrono::duration<double, std::milli>;

// What one client thread measured, and also the merged total that hammer returns; in the
// per-thread ones seconds stays 0, as only the whole pool is timed.
struct Result {
    std::vector<double> latencies_ms;
    int failures = 0;
    double seconds = 0;
};

// Nearest rank on a sorted copy, so the caller's samples keep their order. With 10 values, p50
// gives 4.5 + 0.5 = index 5 and p99 gives 8.91 + 0.5, cut to index 9, the largest. The empty check
// comes first because size() - 1 would wrap around.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p / 100.0 * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// Runs one closed loop per thread: each sends its next request only once the last has ended.
// make_path is called from all the threads at once, so it must not change shared state.
template <class MakePath>
Result hammer(int port, int threads, int requests, bool keep_alive, MakePath make_path) {
    // Sized before any thread starts and never resized, so each thread can fill its own slot
    // without a lock.
    std::vector<Result> per(static_cast<std::size_t>(threads));
    std::vector<std::thread> pool;
    const auto start = std::chrono::steady_clock::now();
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(keep_alive);
            client.set_read_timeout(10, 0);
            auto& r = per[static_cast<std::size_t>(t)];
            r.latencies_ms.reserve(static_cast<std::size_t>(requests));
            for (int i = 0; i < requests; ++i) {
                // Built before the clock starts, so the string work stays out of the latency.
                const std::string path = make_path(t, i);
                const auto t0 = std::chrono::steady_clock::now();
                auto res = client.Post(path);
                r.latencies_ms.push_back(Ms(std::chrono::steady_clock::now() - t0).count());
                // No reply and any status but 200 both count as failures, yet their time is
                // already among the latencies, so a read timeout shows up in the maximum.
                if (!res || res->status != 200) ++r.failures;
            }
        });
    for (auto& th : pool) th.join();
    Result all;
    // Taken after the joins but before the merge: the slowest thread sets the total, and copying
    // the samples adds nothing.
    all.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (auto& r : per) {
        all.latencies_ms.insert(all.latencies_ms.end(), r.latencies_ms.begin(), r.latencies_ms.end());
        all.failures += r.failures;
    }
    return all;
}

void report(const char* what, const Result& r) {
    const double n = static_cast<double>(r.latencies_ms.size());
    std::printf("%-6s %7.0f requests  %8.0f req/s  p50 %6.2f ms  p99 %6.2f ms  max %7.2f ms  failed %d\n",
                what, n, n / r.seconds, percentile(r.latencies_ms, 50), percentile(r.latencies_ms, 99),
                percentile(r.latencies_ms, 100), r.failures);
}

}  // namespace

int main(int argc, char** argv) {
    int threads = 8, requests = 2000;
    bool keep_alive = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A value that is not a number reads as 0 and is clamped to 1. A flag given last, without
        // its value, falls through to the unknown option error.
        if (a == "--threads" && i + 1 < argc) threads = std::clamp(std::atoi(argv[++i]), 1, 64);
        else if (a == "--requests" && i + 1 < argc) requests = std::clamp(std::atoi(argv[++i]), 1, 100000);
        else if (a == "--keep-alive") keep_alive = true;
        else {
            std::fprintf(stderr, "quorvex_board_load: unknown option '%s'\n", a.c_str());
            return 2;
        }
    }

    std::string dir = (std::filesystem::temp_directory_path() / "board-load-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so dir must be a mutable string.
    if (!mkdtemp(dir.data())) return 1;
    int code = 0;
    {
        // The inner scope destroys the server, its helpers and the store before the folder holding
        // the database is removed.
        BoardStore store(dir + "/board.db");
        store.ensure_boards(system_random_chars);
        FloodGate gate({1e9, 1e9, 4096});  // the load comes from one address on purpose
        ReadyBoards ready(store);
        GroupCommit commit(store, ready);
        // The posts carry no run: an open board keeps them as posted.
        VerdictWait verdicts(store, std::chrono::seconds(2), VerdictWait::Run::by_hand);
        RunVerifiers verifiers(store, ready, {0}, {});
        ScoreHandler handler(store, ready, commit, gate, {verifiers, verdicts, true});
        BoardServer server(handler, ready, store);
        // Port 0 lets the system pick a free one; bind returns the port the clients must use.
        const int port = server.bind("127.0.0.1", 0);
        if (port <= 0) return 1;
        std::thread serving([&] { server.run(); });
        std::string tag;
        for (const auto& b : store.boards())
            if (b.mode_id == "endless") tag = b.tag;

        std::printf("quorvex-board load: %d threads x %d requests each, %s connections\n", threads,
                    requests, keep_alive ? "kept-alive" : "one-per-request");
        const Result posts = hammer(port, threads, requests, keep_alive, [&](int t, int i) {
            // 1000 players, each posting now and then a better or worse run.
            const int player = (t * 7919 + i * 104729) % 1000;
            // Scores climb by 37 a request: at the defaults the highest is 1999 * 37 + 7 = 73970,
            // so the modulo matters only in longer runs.
            return std::string(handler_path) + "?tagid=" + tag + "&player=player" +
                   std::to_string(player) + "&score=" + std::to_string((i * 37 + t) % 100000);
        });
        // Starts once every post has ended, so reads are timed on a filled board with no writes
        // competing.
        const Result reads = hammer(port, threads, requests, keep_alive, [&](int, int) {
            return std::string(handler_path) + "?tagid=" + tag + "&getscore=10";
        });
        report("posts", posts);
        report("reads", reads);
        code = posts.failures || reads.failures ? 1 : 0;
        // The order matters: the server stops first so that its thread can be joined, and the
        // commit stage ends last, when no request can still need it.
        server.stop();
        serving.join();
        commit.stop();
    }
    // With an error code, a failed cleanup does not throw and leaves the exit code as the load set
    // it.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return code;
}
