// The headless replay runner on long recorded runs: how many frames a second it plays, and
// that as a multiple of the game's 30 frames a second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "app/replay_runner.h"
#include "pilot.h"
#include "shared/mode_table.h"

namespace quorvex {
namespace {

// An hour of Endless flown by the pilot, recorded once per benchmark process in a save
// directory of its own. Before anything is timed, the runner has to give back the recorded
// run: a playback that drifts from its run would time the wrong game.
struct HourOfEndless {
    static constexpr unsigned seed = 1;
    static constexpr std::int64_t hour = 108000;  // frames at 30 a second

    HourOfEndless()
        : dir(std::filesystem::temp_directory_path() /
              ("quorvex-bench-" + std::to_string(std::random_device{}()))),
          run(record_endless_run(dir, seed, hour)) {
        const auto played = run_replay(run.file.string(), mode_info(Mode::endless), PlatformKind::linux);
        if (!played || !same_result(*played, run.expected)) {
            std::fprintf(stderr, "the replay runner does not give back the recorded run:\n  run    %s\n  replay %s\n",
                         to_json(run.expected).c_str(), played ? to_json(*played).c_str() : "(unreadable)");
            std::abort();
        }
    }
    ~HourOfEndless() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    HourOfEndless(const HourOfEndless&) = delete;
    HourOfEndless& operator=(const HourOfEndless&) = delete;

    std::filesystem::path dir;
    PilotRun run;
};

void BM_ReplayRunnerHourOfEndless(benchmark::State& state) {
    static const HourOfEndless hour;
    std::int64_t played = 0;
    for (auto _ : state) {
        const auto r = run_replay(hour.run.file.string(), mode_info(Mode::endless), PlatformKind::linux);
        if (!r) {
            state.SkipWithError("the recorded run could not be read");
            return;
        }
        played += r->frames;
        benchmark::DoNotOptimize(r->score);
    }
    state.counters["run_frames"] = static_cast<double>(hour.run.expected.frames);
    state.counters["kills"] = static_cast<double>(hour.run.expected.kills);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(hour.run.file)) / 1e6;
    state.counters["flying_s"] = hour.run.seconds;
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(played), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(played) / 30.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayRunnerHourOfEndless)->Unit(benchmark::kMillisecond);

// The pinned Rush run of the tests: two minutes of play with hundreds of kills, a busier
// arena than any Endless run above.
void BM_ReplayRunnerGoldenRushRun(benchmark::State& state) {
    const std::string file = std::string(QUORVEX_SOURCE_DIR) + "/tests/golden/rush.replay";
    std::int64_t played = 0, frames = 0;
    for (auto _ : state) {
        const auto r = run_replay(file, mode_info(Mode::rush), PlatformKind::linux);
        if (!r) {
            state.SkipWithError("tests/golden/rush.replay could not be read");
            return;
        }
        played += r->frames;
        frames = r->frames;
    }
    state.counters["run_frames"] = static_cast<double>(frames);
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(played), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(played) / 30.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayRunnerGoldenRushRun)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvex
