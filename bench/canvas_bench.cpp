// The cost of one drawn frame on SDL's software renderer (dummy video driver): a screen
// full of sprites, and a HUD whose score text changes every frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "art/background_sprites.h"
#include "platform/sprite.h"
#include "platform/sdl/sdl_canvas.h"
#include "platform/sdl/turned_image.h"

namespace quorvex {
namespace {

struct Rig {
    Rig() : sdl(false), window(854, 480), canvas(window) {
        ship.name = "ship";
        ship.width = 32;
        ship.height = 32;
        ship.origin_x = 16;
        ship.origin_y = 16;
        ship.paint = [](Pixmap& pm, int) {
            for (std::size_t i = 0; i < pm.pixels.size(); ++i) pm.pixels[i] = (i % 3) ? 0x40e0ffffu : 0;
        };
    }
    SdlRuntime sdl;
    SdlWindow window;
    SdlCanvas canvas;
    SpriteInfo ship;
};

Rig& rig() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    static Rig r;
    return r;
}

void BM_SpritesPerFrame(benchmark::State& state) {
    Rig& r = rig();
    const auto n = static_cast<int>(state.range(0));
    double a = 0;
    for (auto _ : state) {
        r.canvas.begin_frame(ViewRect{0, 0, 1024, 576});
        for (int i = 0; i < n; ++i)
            r.canvas.sprite(r.ship, 0, (i * 37) % 1024, (i * 53) % 576, 1, 1, a + i, white, 0.8);
        r.canvas.end_frame();
        r.window.present();
        a += 3;
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SpritesPerFrame)->Arg(100)->Arg(500);

void BM_ChangingScoreText(benchmark::State& state) {
    Rig& r = rig();
    long score = 0;
    for (auto _ : state) {
        r.canvas.begin_frame(ViewRect{0, 0, 1024, 576});
        r.canvas.text(Font::hud, 16, 16, std::to_string(score += 10), Align::left, white, 1);
        r.canvas.end_frame();
        r.window.present();
    }
}
BENCHMARK(BM_ChangingScoreText);

// The largest picture a screen makes when it opens: the nebula at a 1280 x 720 window's
// scale (the arena's), and a sprite turned, as a swarm makes a few of every frame.
void BM_StretchNebula(benchmark::State& state) {
    Pixmap nebula{sprites::layer3.width, sprites::layer3.height, {}};
    nebula.pixels.assign(static_cast<std::size_t>(nebula.width) * static_cast<std::size_t>(nebula.height), 0);
    sprites::layer3.paint(nebula, 0);
    for (auto _ : state) benchmark::DoNotOptimize(stretch_image(nebula, 0, 0, 1280, 750, false, false));
}
BENCHMARK(BM_StretchNebula)->Unit(benchmark::kMillisecond);

void BM_TurnSprite(benchmark::State& state) {
    Rig& r = rig();
    Pixmap ship{r.ship.width, r.ship.height, {}};
    ship.pixels.assign(static_cast<std::size_t>(ship.width) * static_cast<std::size_t>(ship.height), 0);
    r.ship.paint(ship, 0);
    double angle = 0;
    for (auto _ : state) benchmark::DoNotOptimize(turn_image(ship, 16, 16, 1.5, 1.5, angle += 7));
}
BENCHMARK(BM_TurnSprite)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvex
