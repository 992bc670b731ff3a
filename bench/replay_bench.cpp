// The headless replay runner on a long recorded Endless run: how many frames a second it
// plays, and that as a multiple of the game's 30 frames a second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>

#include "app/replay_runner.h"
#include "arena/player.h"
#include "core/world.h"
#include "frontend/screens.h"
#include "platform/headless.h"
#include "platform/posix/file_storage.h"
#include "shared/mode_table.h"

namespace quorvex {
namespace {

// A pilot that flies a wide loop round the arena's middle at full stick, which the
// hazards, chasing where the ship was, are slow to close in on.
InputFrame loop_pilot(World& w) {
    InputFrame in;
    const player* ship = w.first<player>();
    if (!ship) return in;
    const double cx = ship->x.raw() - 1040, cy = (ship->y.raw() - 656) * 1.8;
    const double radius = std::hypot(cx, cy);
    const double a = (std::atan2(-cy, cx) * 180 / std::numbers::pi + 90 +
                      (radius > 330 ? 25 : radius < 250 ? -25 : 0)) * std::numbers::pi / 180;
    GamepadState& pad = in.pads[0];
    pad.connected = true;
    pad.left_x = 0.3 * std::cos(a);
    pad.left_y = -0.3 * std::sin(a);
    return in;
}

// Records Endless runs from forty seeds in a save directory of its own and keeps the
// longest last-run file.
struct LongEndlessRun : HeadlessDevices {
    LongEndlessRun()
        : dir(std::filesystem::temp_directory_path() /
              ("quorvex-bench-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(dir);
        canvas.recording = false;
        const ModeInfo& endless = mode_info(Mode::endless);
        for (unsigned seed = 1; seed <= 40; ++seed) {
            const auto take = dir / ("seed" + std::to_string(seed));
            std::filesystem::create_directories(take);
            FileStorage storage(take.string());
            World world(Services{canvas, audio, storage, display, system}, PlatformKind::linux,
                        make_screen_table());
            world.start(Screen::boot);
            world.random.seed(seed);
            world.start(endless.arena);
            std::int64_t n = 0;
            while (world.screen() == endless.arena && n < 200000) {
                world.frame(loop_pilot(world));
                audio.log.clear();
                ++n;
            }
            world.goto_screen(Screen::menu);
            world.frame({});
            if (n > frames) {
                frames = n;
                file = (take / endless.lastreplay).string();
            }
        }
    }
    ~LongEndlessRun() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    LongEndlessRun(const LongEndlessRun&) = delete;
    LongEndlessRun& operator=(const LongEndlessRun&) = delete;

    std::filesystem::path dir;
    std::string file;
    std::int64_t frames = 0;
};

void BM_ReplayRunnerLongEndlessRun(benchmark::State& state) {
    static const LongEndlessRun run;
    std::int64_t played = 0;
    for (auto _ : state) {
        const auto r = run_replay(run.file, mode_info(Mode::endless), PlatformKind::linux);
        if (!r) {
            state.SkipWithError("the recorded run could not be read");
            return;
        }
        played += r->frames;
        benchmark::DoNotOptimize(r->score);
    }
    state.counters["run_frames"] = static_cast<double>(run.frames);
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(played), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(played) / 30.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayRunnerLongEndlessRun)->Unit(benchmark::kMillisecond);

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
