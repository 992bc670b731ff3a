// One simulated frame of the two busiest mode screens, drawing into a canvas that records
// nothing: Pacifism with 45 hazards bouncing off its walls, Rush at its 120-hazard cap.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "arena/killer.h"
#include "arena/player.h"
#include "core/world.h"
#include "frontend/screens.h"
#include "modes/modes.h"
#include "platform/posix/file_storage.h"
#include "platform/headless.h"

namespace quorvex {
namespace {

// The world on test doubles, in a save directory of its own.
struct Bench : HeadlessDevices {
    Bench()
        : dir(std::filesystem::temp_directory_path() /
              ("quorvex-bench-" + std::to_string(std::random_device{}()))),
          storage((std::filesystem::create_directories(dir), dir.string())),
          world(Services{canvas, audio, storage, display, system}, PlatformKind::linux,
                make_screen_table()) {
        canvas.recording = false;
        world.random.seed(2024);
    }
    ~Bench() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    std::filesystem::path dir;
    FileStorage storage;
    World world;
};

// Harmless for the length of any run, so the ship lives and the screen stays.
constexpr double never_armed = 1e9;

void BM_PacifismFrame45Hazards(benchmark::State& state) {
    Bench b;
    b.world.start(Screen::pacifism);
    for (int k = 0; k < 45; ++k) {
        packiller& p = b.world.create<packiller>(680 + (k % 9) * 85, 470 + (k / 9) * 90);
        p.direction = k * 37.3;
        p.cankill = never_armed;
    }
    const InputFrame none{};
    for (int warm = 0; warm < 60; ++warm) b.world.frame(none);
    for (auto _ : state) {
        b.world.frame(none);
        b.audio.log.clear();
    }
    if (b.world.screen() != Screen::pacifism || b.world.count<packiller>() < 45)
        state.SkipWithError("the Pacifism run did not hold");
}
BENCHMARK(BM_PacifismFrame45Hazards)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_RushFrameAtTheHazardCap(benchmark::State& state) {
    Bench b;
    b.world.start(Screen::rushgame);
    for (int k = 0; k < 120; ++k) {
        killer& h = b.world.create<killer>(672 + (k % 12) * 65, 464 + (k / 12) * 40);
        h.cankill = never_armed;
    }
    // The ship runs along the arena so the crowd chases it instead of standing on it.
    InputFrame run_right{};
    run_right.hold(Key::d);
    InputFrame run_left{};
    run_left.hold(Key::a);
    timer& clock = *b.world.first<timer>();
    int f = 0;
    for (int warm = 0; warm < 60; ++warm) b.world.frame(run_right);
    for (auto _ : state) {
        b.world.frame((f++ / 90) % 2 ? run_left : run_right);
        clock.secondsleft = 3600;  // the clock never runs out under measurement
        b.audio.log.clear();
    }
    if (b.world.screen() != Screen::rushgame || b.world.count<killer>() < 120)
        state.SkipWithError("the Rush run did not hold");
}
BENCHMARK(BM_RushFrameAtTheHazardCap)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace quorvex
