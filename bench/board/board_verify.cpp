// How fast the board plays posted runs back: verifications a second on one core (the
// golden Rush replay, and a long run such as the pilot's hour of Endless), then the time
// from post to verdict with 16 clients posting real runs at once over HTTP to a service in
// this process, its workers the cores less one.
//
//   quorvex_board_verify [--hour FILE] [--clients N] [--posts N] [--verifiers N]
//
// Every post gets its verdict in its reply (the wait is a minute here, not the service's two
// seconds), so the reply's latency is the time from post to verdict. The clients all come
// from one address: the limit of runs waiting per address is opened to the clients' number.
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board_server.h"
#include "board_store.h"
#include "options.h"
#include "platform/zlib/packed_replay.h"
#include "run_verifiers.h"
#include "shared/rules_version.h"
#include "verdict_wait.h"

namespace {

using namespace quorvex;
using namespace quorvex::board;
using Ms = std::chrono::duration<double, std::milli>;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p / 100.0 * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// One core: the run checked again and again for about `seconds` of wall time.
void one_core(const char* what, const std::string& records, const ModeInfo& mode, double seconds) {
    const std::string packed = pack_replay(records);
    const ReplayResult played = run_replay_bytes(records, mode, PlatformKind::linux);
    const PostedRun run{&mode, static_cast<std::int64_t>(played.score.raw()), rules_version, packed};
    int n = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpu_seconds();
    double wall = 0;
    std::string verdict;
    do {
        // A run that is not a finished one (a recording cut at the hour) is still played
        // to its last record before it is refused: it costs what a whole check costs.
        const RunVerdict v = check_posted_run(run);
        verdict = v.accepted ? "accepted" : "refused: " + v.reason;
        ++n;
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    } while (wall < seconds);
    const double cpu = cpu_seconds() - c0;
    std::printf("%-22s %8lld frames, %7zu bytes packed: %4d checks in %6.2f s (cpu %6.2f s): "
                "%8.2f checks/s per core, %5.2f us a frame\n",
                what, static_cast<long long>(played.frames), packed.size(), n, wall, cpu,
                n / cpu, cpu / n / static_cast<double>(played.frames) * 1e6);
    std::printf("%-22s %s\n", "", verdict.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string hour;
    int clients = 16, posts = 20;
    int verifiers = static_cast<int>(std::max(2u, std::thread::hardware_concurrency())) - 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--hour" && i + 1 < argc) hour = argv[++i];
        else if (a == "--clients" && i + 1 < argc) clients = std::clamp(std::atoi(argv[++i]), 1, 256);
        else if (a == "--posts" && i + 1 < argc) posts = std::clamp(std::atoi(argv[++i]), 1, 10000);
        else if (a == "--verifiers" && i + 1 < argc) verifiers = std::clamp(std::atoi(argv[++i]), 1, 256);
        else {
            std::fprintf(stderr, "quorvex_board_verify: unknown option '%s'\n", a.c_str());
            return 2;
        }
    }
    const auto golden = [](const char* mode) {
        return slurp(std::string(QUORVEX_SOURCE_DIR) + "/tests/golden/" + mode + ".replay");
    };

    std::printf("verifications on one core:\n");
    one_core("golden rush", golden("rush"), *mode_by_id("rush"), 3.0);
    if (!hour.empty()) one_core("pilot's hour (endless)", slurp(hour), *mode_by_id("endless"), 10.0);

    std::string dir = (std::filesystem::temp_directory_path() / "board-verify-XXXXXX").string();
    if (!mkdtemp(dir.data())) return 1;
    int code = 0;
    {
        BoardStore store(dir + "/board.db");
        store.ensure_boards(system_random_chars);
        FloodGate gate({1e9, 1e9, 4096});
        ReadyBoards ready(store);
        GroupCommit commit(store, ready);
        VerdictWait verdicts(store, std::chrono::minutes(1));
        RunVerifiers workers(store, ready, VerifierSettings{verifiers},
                             [&verdicts](std::int64_t job, const RunOutcome& o) { verdicts.judged(job, o); });
        ScoreHandler handler(store, ready, commit, gate, {workers, verdicts, false, clients});
        BoardServer server(handler, ready, store);
        const int port = server.bind("127.0.0.1", 0);
        if (port <= 0) return 1;
        std::thread serving([&] { server.run(); });

        struct Run {
            std::string tag, body;
            std::int64_t score;
        };
        std::vector<Run> runs;
        for (const char* mode : {"rush", "endless", "pacifism"}) {
            const std::string records = golden(mode);
            const auto played = run_replay_bytes(records, *mode_by_id(mode), PlatformKind::linux);
            for (const auto& b : store.boards())
                if (b.mode_id == mode) runs.push_back({b.tag, pack_replay(records), static_cast<std::int64_t>(played.score.raw())});
        }
        std::printf("\n%d clients, %d posts each of the golden runs (rush, endless, pacifism in turn), "
                    "%d verifiers:\n", clients, posts, verifiers);
        std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
        std::vector<int> failures(static_cast<std::size_t>(clients), 0);
        std::vector<std::thread> pool;
        const auto start = std::chrono::steady_clock::now();
        for (int c = 0; c < clients; ++c)
            pool.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", port);
                client.set_read_timeout(120, 0);
                for (int i = 0; i < posts; ++i) {
                    const Run& r = runs[static_cast<std::size_t>((c + i) % 3)];
                    std::string path = handler_path;
                    path += "?tagid=" + r.tag + "&player=client" + std::to_string(c) + "&score=" +
                            std::to_string(r.score) + "&rules=" + std::to_string(rules_version);
                    const auto t0 = std::chrono::steady_clock::now();
                    auto res = client.Post(path, r.body, "application/x-quorvex-replay");
                    latencies[static_cast<std::size_t>(c)].push_back(Ms(std::chrono::steady_clock::now() - t0).count());
                    if (!res || res->status != 200) ++failures[static_cast<std::size_t>(c)];
                }
            });
        for (auto& t : pool) t.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::vector<double> all;
        int failed = 0;
        for (int c = 0; c < clients; ++c) {
            all.insert(all.end(), latencies[static_cast<std::size_t>(c)].begin(), latencies[static_cast<std::size_t>(c)].end());
            failed += failures[static_cast<std::size_t>(c)];
        }
        std::printf("%zu posts in %.2f s (%.1f verdicts/s): post to verdict p50 %.1f ms, p99 %.1f ms, max %.1f ms; "
                    "not accepted %d\n",
                    all.size(), seconds, static_cast<double>(all.size()) / seconds, percentile(all, 50),
                    percentile(all, 99), percentile(all, 100), failed);
        code = failed ? 1 : 0;
        workers.stop();
        verdicts.stop();
        server.stop();
        serving.join();
        commit.stop();
    }
    std::filesystem::remove_all(dir);
    return code;
}
