// The collision phase alone, in the crowd the hour of Endless is made of: a hundred and
// twenty round hazards packed as tight as the chase packs them, each pushing itself a pixel
// away from every one it touches, and drawn back to the middle so the crowd stays packed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "core/world.h"
#include "frontend/screens.h"
#include "platform/posix/file_storage.h"
#include "platform/headless.h"

namespace quorvex {
namespace {

const SpriteInfo round_hazard{"round_hazard", 1, 20, 20, 10, 10, Mask::circle(8.5), {}};

long meetings = 0;

class crowd final : public Instance {
public:
    void create() override {
        sprite_index = &round_hazard;
        image_speed = 0;
        visible = false;
        collides_with<crowd>();
    }
    // A pixel a frame towards the middle, as a swarm runs for the ship.
    void step() override {
        const double dx = 640 - x.raw(), dy = 360 - y.raw();
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d > 1) {
            x += dx / d;
            y += dy / d;
        }
    }
    void collision(Instance& other) override {
        ++meetings;
        const double ax = (x - other.x).raw(), ay = (y - other.y).raw();
        const double d = std::sqrt(ax * ax + ay * ay);
        x += d > 0 ? ax / d : 1.0;
        y += d > 0 ? ay / d : 0.0;
    }
};

struct Crowd : HeadlessDevices {
    explicit Crowd(int n)
        : dir(std::filesystem::temp_directory_path() /
              ("quorvex-collision-bench-" + std::to_string(std::random_device{}()))),
          storage((std::filesystem::create_directories(dir), dir.string())),
          world(Services{canvas, audio, storage, display, system}, PlatformKind::linux, make_screen_table()) {
        canvas.recording = false;
        world.start(Screen::options);
        for (Instance* i : world.instances()) i->destroy();
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> at(-80, 80);
        for (int k = 0; k < n; ++k) world.create<crowd>(640 + at(rng), 360 + at(rng));
    }
    ~Crowd() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    std::filesystem::path dir;
    FileStorage storage;
    World world;
};

void BM_PackedCrowdFrame(benchmark::State& state) {
    Crowd c(static_cast<int>(state.range(0)));
    // Settled first: the crowd packs itself within a few seconds of play.
    for (int warm = 0; warm < 150; ++warm) c.world.frame(InputFrame{});
    meetings = 0;
    long frames = 0;
    for (auto _ : state) {
        c.world.frame(InputFrame{});
        ++frames;
    }
    state.counters["meetings_per_frame"] = frames > 0 ? static_cast<double>(meetings) / static_cast<double>(frames) : 0;
    if (meetings == 0) state.SkipWithError("the crowd never touched");
}
BENCHMARK(BM_PackedCrowdFrame)->Arg(120)->Arg(240)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace quorvex
