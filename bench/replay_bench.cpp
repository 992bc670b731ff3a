// The headless replay runner on long recorded runs: how many frames a second it plays, and
// that as a multiple of the game's 30 frames a second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "runner/replay_runner.h"
#include "frontend/screens.h"
#include "platform/headless.h"
#include "platform/posix/file_storage.h"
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


// Files that are no replays, in a directory of their own, without a line break: sparse
// files of 100 MiB as the Endless last run and of 1 GiB, as `truncate -s` makes them.
struct NoReplays {
    NoReplays()
        : dir(std::filesystem::temp_directory_path() /
              ("quorvex-bench-noreplay-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(dir);
        std::filesystem::resize_file(make(dir / "endreplay.txt"), std::uintmax_t{100} << 20);
        std::filesystem::resize_file(make(dir / "gigabyte.txt"), std::uintmax_t{1} << 30);
    }
    ~NoReplays() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    NoReplays(const NoReplays&) = delete;
    NoReplays& operator=(const NoReplays&) = delete;
    static std::filesystem::path make(const std::filesystem::path& p) {
        std::fclose(std::fopen(p.string().c_str(), "wb"));
        return p;
    }
    std::filesystem::path dir;
};

// `quorvex --replay` on the gigabyte: how long a checker waits to hear it is no replay.
void BM_ReplayRunnerGigabyteWithoutALineBreak(benchmark::State& state) {
    static const NoReplays files;
    const std::string file = (files.dir / "gigabyte.txt").string();
    for (auto _ : state) {
        const auto r = run_replay(file, mode_info(Mode::endless), PlatformKind::linux);
        if (!r) {
            state.SkipWithError("the file could not be opened");
            return;
        }
        benchmark::DoNotOptimize(r->frames);
    }
}
BENCHMARK(BM_ReplayRunnerGigabyteWithoutALineBreak)->Unit(benchmark::kMillisecond);

// The Theatre's "Last" of Endless on the 100 MiB file: the frame that opens the arena and
// the one that reads the first record, as the game's own storage reads them.
void BM_TheatreFirstFramesOf100MiBWithoutALineBreak(benchmark::State& state) {
    static const NoReplays files;
    for (auto _ : state) {
        state.PauseTiming();
        FileStorage storage(files.dir.string());
        HeadlessDevices devices;
        devices.canvas.recording = false;
        World world(Services{devices.canvas, devices.audio, storage, devices.display, devices.system},
                    PlatformKind::linux, make_screen_table());
        world.start(Screen::boot);
        world.frame(InputFrame{});
        world.app.replaying = 1;
        world.app.replayrecent = 1;
        world.goto_screen(Screen::game);
        state.ResumeTiming();
        world.frame(InputFrame{});
        world.frame(InputFrame{});
        state.PauseTiming();
        if (world.screen() != Screen::gameover) state.SkipWithError("the playback did not end");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TheatreFirstFramesOf100MiBWithoutALineBreak)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvex
