// One arena frame, crowded: the cost of the game's own work, with drawing recorded off.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "arena/bomb.h"
#include "arena/killer.h"
#include "arena/multiplier.h"
#include "arena/player.h"
#include "arena/spawners.h"
#include "arena/touchpad.h"
#include "arena/trail.h"
#include "core/world.h"
#include "frontend/screens.h"
#include "platform/posix/file_storage.h"
#include "platform/headless.h"

namespace quorvex {
namespace {

// The save file a first contact writes is synced to its disk before the timed frame: on a
// real disk that sync leaves the machine slower for a while, and the frame's figure with
// it. Memory-backed files, where the system has them, keep the figure the game's own.
std::filesystem::path bench_folder() {
    std::error_code ec;
    const std::filesystem::path shm = "/dev/shm";
    const auto base = std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
    return base / ("quorvex-arena-bench-" + std::to_string(::getpid()));
}

struct Bench : HeadlessDevices {
    explicit Bench(std::function<void(World&)> scene)
        : dir(bench_folder()),
          storage((std::filesystem::create_directories(dir), dir.string())),
          world(Services{canvas, audio, storage, display, system}, PlatformKind::linux, table(std::move(scene))) {
        canvas.recording = false;
        world.random.seed(7);
    }
    ~Bench() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static ScreenTable table(std::function<void(World&)> scene) {
        ScreenTable t = make_screen_table();
        auto& game = t[static_cast<std::size_t>(Screen::game)];
        auto populate = game.populate;
        game.populate = [populate, scene](World& w) {
            populate(w);
            scene(w);
        };
        return t;
    }

    std::filesystem::path dir;
    FileStorage storage;
    World world;
};

// Spread over the spawn area, away from the ship at the centre.
Vec2 spot(int i, int n) {
    const int cols = 16;
    return {680 + (i % cols) * (720.0 / cols), 470 + (i / cols) * (360.0 / ((n + cols - 1) / cols))};
}

void hazards(World& w, int n, bool armed) {
    for (int i = 0; i < n; ++i) {
        const Vec2 p = spot(i, n);
        if (std::hypot(p.x - 1040, p.y - 656) < 60) continue;
        killer& k = w.create<killer>(p.x, p.y);
        if (armed) k.cankill = 0;
    }
}

// The hazards a blast already reaches have paid out: the frame measures contact, not the
// save file that a first contact writes.
void paid_out_near(World& w, double x, double y) {
    w.each<killer>([&](killer& k) {
        if (std::hypot((k.x - x).raw(), (k.y - y).raw()) < 140) {
            k.givenpoints = 1;
            k.died = 1;
        }
    });
}

// Pickups near the ship would be collected, and each collection writes the save file.
void pickups(World& w, int n, int cols, double dx, double dy) {
    for (int i = 0, made = 0; made < n; ++i) {
        const double x = 690 + (i % cols) * dx, y = 470 + (i / cols) * dy;
        if (std::hypot(x - 1040, y - 656) < 90) continue;
        w.create<multiplier>(x, y);
        ++made;
    }
}

// Runs one frame per iteration on a freshly built scene; only the frame is timed.
void run_frames(benchmark::State& state, const std::function<void(World&)>& scene, bool settle = true) {
    Bench b(scene);
    for (auto _ : state) {
        b.world.start(Screen::game);
        b.world.run.pause = 0;
        if (settle) b.world.frame(InputFrame{});  // the first frame after creation is not a typical one
        const auto t0 = std::chrono::steady_clock::now();
        b.world.frame(InputFrame{});
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["instances"] = static_cast<double>(b.world.instances().size());
}

// The ship and 150 instances of mixed kinds: 70 hazards, 8 bombs, one blast, 71 pickups.
void BM_ArenaFrame150(benchmark::State& state) {
    run_frames(state, [](World& w) {
        hazards(w, 70, true);
        for (int i = 0; i < 8; ++i) w.create<bomb>(700 + i * 80, 820);
        w.create<bombexplode>(1300, 500);
        paid_out_near(w, 1300, 500);
        pickups(w, 71, 12, 55, 60);
    });
}

// The worst Endless frame: 124 hazards, 10 bombs, 2 chain blasts, 300 pickups and the 40
// trail pieces a ship at speed leaves behind it.
void BM_ArenaWorstEndless(benchmark::State& state) {
    run_frames(state, [](World& w) {
        hazards(w, 124, true);
        for (int i = 0; i < 10; ++i) w.create<bomb>(700 + i * 70, 840);
        w.run.chaintimer = 30;
        w.create<bombexplode>(760, 520);
        w.create<bombexplode>(1320, 780);
        paid_out_near(w, 760, 520);
        paid_out_near(w, 1320, 780);
        pickups(w, 300, 25, 29, 28);
        for (int i = 0; i < 40; ++i) w.create<trail>(1040 - 8 - i * 7, 656 + 12 * std::sin(i * 0.4), 0);
    });
}

// A chain blast landing on 20 fresh hazards: every kill writes the lifetime statistics.
void BM_ChainBlastKillsTwenty(benchmark::State& state) {
    run_frames(state, [](World& w) {
        for (int i = 0; i < 20; ++i) w.create<killer>(900 + (i % 5) * 20, 500 + (i / 5) * 20).cankill = 0;
        w.run.chaintimer = 30;
        w.create<bombexplode>(940, 530);
    }, false);
}

// Every iteration rebuilds its scene, so the iteration counts are fixed rather than timed.
BENCHMARK(BM_ArenaFrame150)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ArenaWorstEndless)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ChainBlastKillsTwenty)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace quorvex
