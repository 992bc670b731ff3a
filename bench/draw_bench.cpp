// The cost of one drawn frame of the real game on SDL's software renderer in a 1280 x 720
// window (dummy video driver): the main menu, a busy arena and the worst Endless can get.
// The world runs its real frames, so angles, sizes, blinks and the view move as in play;
// only the draw phase and the present are timed. Between frames the scene is held in
// place (positions, timers, animations put back) so its size stays what it is meant to be.
//
// QUORVEX_DRAW_SHOTS=<directory> also writes each scene's frame 120 as a PNG there, and
// QUORVEX_DRAW_HASH=1 prints a hash of the window's pixels over each scene's first 120
// frames: a change to the renderer that keeps every pixel keeps every hash.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "app/frame_stats.h"
#include "art/catalogue.h"
#include "arena/bomb.h"
#include "arena/killer.h"
#include "arena/multiplier.h"
#include "arena/player.h"
#include "arena/spawners.h"
#include "arena/trail.h"
#include "core/world.h"
#include "frontend/screens.h"
#include "platform/posix/file_storage.h"
#include "platform/headless.h"
#include "platform/sdl/paint_ahead.h"
#include "shared/mode_table.h"
#include "platform/sdl/sdl_canvas.h"

namespace quorvex {
namespace {

using Clock = std::chrono::steady_clock;

struct Rig {
    Rig()
        : sdl(false),
          window(1280, 720),
          sdl_canvas(window),
          canvas(sdl_canvas),
          dir(std::filesystem::temp_directory_path() / ("quorvex-draw-" + std::to_string(std::random_device{}()))),
          storage((std::filesystem::create_directories(dir), dir.string())),
          world(Services{canvas, audio, storage, display, system}, PlatformKind::linux, make_screen_table()) {
        world.random.seed(2024);
    }
    ~Rig() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    SdlRuntime sdl;
    SdlWindow window;
    SdlCanvas sdl_canvas;
    ClockedCanvas canvas;  // the draw phase clocked as the game clocks it
    std::filesystem::path dir;
    FileStorage storage;
    LogAudio audio;
    FixedDisplay display;
    TestSystem system;
    World world;
};

std::unique_ptr<Rig> make_rig() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    return std::make_unique<Rig>();
}

void save_shot(Rig& r, const std::string& name) {
    const char* dir = std::getenv("QUORVEX_DRAW_SHOTS");
    if (!dir) return;
    int w = 0, h = 0;
    r.window.output_size(w, h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!shot) return;
    if (SDL_RenderReadPixels(r.window.renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0)
        IMG_SavePNG(shot, (std::filesystem::path(dir) / (name + ".png")).c_str());
    SDL_FreeSurface(shot);
}

// FNV-1a over the window's pixels as they are in memory, every byte of every row.
class FrameHash {
public:
    FrameHash() : on_(std::getenv("QUORVEX_DRAW_HASH") != nullptr) {}
    void add(Rig& r) {
        if (!on_) return;
        SDL_Surface* s = SDL_GetWindowSurface(r.window.window());
        if (!s) return;
        for (int y = 0; y < s->h; ++y) {
            const auto* row = static_cast<const unsigned char*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
            for (int x = 0; x < s->w * 4; ++x) h_ = (h_ ^ row[x]) * 1099511628211ull;
        }
    }
    void print(const std::string& name) const {
        if (on_) std::fprintf(stderr, "frame-hash %s %016llx\n", name.c_str(), static_cast<unsigned long long>(h_));
    }

private:
    bool on_;
    std::uint64_t h_ = 14695981039346656037ull;
};

// The ship flies a small square around the arena's centre, so the hazards turn after it
// and the view (and with it every background layer) scrolls.
InputFrame flight(int frame) {
    constexpr Key legs[] = {Key::d, Key::s, Key::a, Key::w};
    InputFrame in;
    in.hold(legs[(frame / 12) % 4]);
    return in;
}

constexpr double cx = 1040, cy = 656;  // the arena's centre

// What a scene holds, by kind, and how many of its hazards are still spawning in.
struct Scene {
    int hazards, spawning, bombs, blasts, pickups, trails;
    bool chain;  // the blasts are chain blasts
};

// The ship's square spans (0, 0) to (84, 84) from the arena's centre. Hazards stand in a
// ring around it, pickups in a wider one, bombs and blasts towards the view's corners:
// all clear of the ship and the blasts clear of the hazards, so nothing collides the
// scene into another.
void populate(World& w, const Scene& s) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(0, 1);
    auto around = [&](double r0, double r1, double keep_out, auto make) {
        for (;;) {
            const double a = u(gen) * 2 * M_PI, r = r0 + (r1 - r0) * u(gen);
            const double x = r * std::cos(a), y = r * 0.9 * std::sin(a);
            if (std::fabs(x - 42) < keep_out && std::fabs(y - 42) < keep_out) continue;
            return make(cx + x, cy + y);
        }
    };
    for (int k = 0; k < s.hazards; ++k)
        around(230, 300, 150, [&](double x, double y) {
            killer& h = w.create<killer>(x, y);
            h.cankill = k < s.spawning ? 1e9 : 0;
            h.image_xscale = h.image_yscale = 0.9 + 0.2 * u(gen);
        });
    for (int k = 0; k < s.pickups; ++k)
        around(120, 470, 130, [&](double x, double y) { w.create<multiplier>(x, y); });
    const double corners[][2] = {{-420, -215}, {420, 215}, {-420, 215}, {420, -215}};
    for (int k = 0; k < s.bombs; ++k)
        w.create<bomb>(cx + corners[k % 4][0] * (0.6 + 0.1 * (k / 4)), cy + corners[k % 4][1] * 0.6);
    if (s.chain) w.run.chaintimer = 60;
    for (int k = 0; k < s.blasts; ++k) {
        bombexplode& b = w.create<bombexplode>(cx + corners[k][0], cy + corners[k][1]);
        b.image_index = 4 * k;
    }
}

// Puts back what the frame moved or used up.
void hold(World& w, const Scene& s, std::mt19937& gen) {
    w.each<killer>([](killer& h) {
        h.x = h.xstart;
        h.y = h.ystart;
    });
    w.each<multiplier>([](multiplier& m) {
        m.x = m.xstart;
        m.y = m.ystart;
        if (m.dietimer2 < 3) m.dietimer2 = 60;  // blinking out, but never gone
    });
    w.each<bombexplode>([](bombexplode& b) {
        if (b.image_index > 18) b.image_index = 0;
    });
    if (s.chain) w.run.chaintimer = 60;
    const player* ship = w.first<player>();
    std::uniform_real_distribution<double> u(-60, 60);
    for (int n = w.count<trail>(); ship && n < s.trails; ++n)
        w.create<trail>(ship->x + u(gen), ship->y + u(gen), ship->image_angle + u(gen));
}

void draw_frames(benchmark::State& state, Rig& r, const std::string& shot,
                 const std::function<InputFrame(int frame)>& input,
                 const std::function<void()>& between) {
    int f = 0;
    auto one = [&]() {
        r.world.frame(input(f++));
        r.world.draw();
        const auto t0 = Clock::now();
        r.window.present();
        const auto drawn = r.canvas.take() + (Clock::now() - t0);
        between();
        return drawn;
    };
    // Warm: every image the scene shows has been painted once, as in play after a while.
    FrameHash hash;
    for (int k = 0; k < 120; ++k) {
        one();
        hash.add(r);
    }
    hash.print(shot);
    save_shot(r, shot);
    const TurnedCache& cache = r.sdl_canvas.turned();
    const auto hits = cache.hits(), misses = cache.misses();
    // The target is the worst frame, not the mean: its time is kept too.
    double worst = 0;
    for (auto _ : state) {
        const double t = std::chrono::duration<double>(one()).count();
        worst = std::max(worst, t);
        state.SetIterationTime(t);
    }
    state.counters["worst-ms"] = worst * 1000;
    // How often a frame had to make a picture anew, and what the pictures hold.
    const auto looked_up = static_cast<double>(cache.hits() - hits + cache.misses() - misses);
    state.counters["made/frame"] = static_cast<double>(cache.misses() - misses) / static_cast<double>(state.iterations());
    state.counters["hit%"] = looked_up > 0 ? 100.0 * static_cast<double>(cache.hits() - hits) / looked_up : 0;
    state.counters["cacheMB"] = static_cast<double>(cache.bytes()) / (1 << 20);
}

void arena_scene(benchmark::State& state, const Scene& s, const char* shot) {
    auto r = make_rig();
    World& w = r->world;
    w.start(Screen::game);
    // The spawners would change the crowd; the scene is the crowd.
    w.each<enemyspawner>([](Instance& i) { i.destroy(); });
    w.each<bombspawner>([](Instance& i) { i.destroy(); });
    populate(w, s);
    std::mt19937 gen(11);
    draw_frames(state, *r, shot, flight, [&]() { hold(w, s, gen); });
    if (w.screen() != Screen::game || w.count<killer>() != s.hazards || w.count<multiplier>() != s.pickups ||
        w.count<bombexplode>() != s.blasts || w.count<bomb>() != s.bombs)
        state.SkipWithError("the scene did not hold");
}

// The ship and 150 others: hazards armed and spawning in, bombs, a blast, pickups, trail.
void BM_DrawnArenaFrame150(benchmark::State& state) {
    arena_scene(state, Scene{70, 20, 6, 1, 50, 23, false}, "arena150");
}
BENCHMARK(BM_DrawnArenaFrame150)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The worst Endless frame: the hazards past their cap, every bomb out, two chain blasts at
// once, the pickups of a long chain and a full trail, with the HUD over it all.
void BM_DrawnEndlessWorstFrame(benchmark::State& state) {
    arena_scene(state, Scene{124, 30, 10, 2, 300, 40, true}, "endless_worst");
}
BENCHMARK(BM_DrawnEndlessWorstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The main menu: the nebula, three star layers, the planet, the logo, the ship and the list.
void BM_DrawnMenuFrame(benchmark::State& state) {
    auto r = make_rig();
    r->world.start(Screen::boot);
    r->world.random.seed(2024);  // the boot seeds from the clock: the same menu every time
    draw_frames(state, *r, "menu", [](int) { return InputFrame{}; }, []() {});
    if (r->world.screen() != Screen::menu) state.SkipWithError("the menu did not come up");
}
BENCHMARK(BM_DrawnMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The first frame of a run, from the main menu as a player gets there: every image painted
// ahead and the backgrounds stretched ahead as the game does, the menu shown a while, then
// Enter. It makes the arena's pictures at the window's
// size (the floor, the ship, the HUD), so it is the frame most likely to be late. Each
// iteration is a fresh window; "worst-ms" is the slowest of the run's first ten frames and
// "cpu-ms" what the first one cost the game's own thread (pictures made on helper threads
// are not in it), as the game's frame stats count it.
void BM_DrawnFirstArenaFrame(benchmark::State& state) {
    double worst = 0, cpu = 0;
    bool hashed = false;
    for (auto _ : state) {
        state.PauseTiming();
        FrameHash hash;
        PaintAhead ahead(sprites_in_order_of_need());
        auto r = make_rig();
        r->sdl_canvas.take_paintings_from(ahead);
        std::vector<std::pair<double, double>> views;
        for (const ScreenDef& d : make_screen_table()) views.emplace_back(d.view_w.raw(), d.view_h.raw());
        r->sdl_canvas.stretch_ahead(views, tiled_backgrounds());
        ahead.wait_all();
        r->world.start(Screen::boot);
        r->world.random.seed(2024);
        auto one = [&](const InputFrame& in) {
            r->world.frame(in);
            r->world.draw();
            const auto t0 = Clock::now();
            r->window.present();
            const auto drawn = r->canvas.take() + (Clock::now() - t0);
            hash.add(*r);
            return drawn;
        };
        for (int k = 0; k < 90; ++k) one(InputFrame{});
        // A player spends more than these three simulated seconds at the menu.
        r->sdl_canvas.finish_stretches();
        if (r->world.screen() != Screen::menu) {
            state.SkipWithError("the menu did not come up");
            break;
        }
        InputFrame enter;
        enter.press(Key::enter);
        one(enter);
        int frames = 0;
        double first = 0;
        for (int k = 0; k < 100 && frames < 10; ++k) {
            const bool in_arena = is_arena(r->world.screen());
            const double cpu0 = thread_cpu_ms();
            const double ms = std::chrono::duration<double, std::milli>(one(InputFrame{})).count();
            if (!in_arena) continue;
            if (getenv("TCDBG")) fprintf(stderr, "FRAME %d %.2f ms cpu %.2f\n", frames, ms, thread_cpu_ms() - cpu0);
            if (frames++ == 0) {
                first = ms;
                cpu += thread_cpu_ms() - cpu0;
            }
            worst = std::max(worst, ms);
        }
        if (frames == 0) {
            state.SkipWithError("Enter did not start a run");
            break;
        }
        if (!hashed) hash.print("first_arena");
        hashed = true;
        state.SetIterationTime(first / 1000);
        state.ResumeTiming();
    }
    state.counters["worst-ms"] = worst;
    state.counters["cpu-ms"] = cpu / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_DrawnFirstArenaFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace quorvex
