// The cost of one drawn frame on SDL's software renderer (dummy video driver): a screen
// full of sprites, and a HUD whose score text changes every frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/sprite.h"
#include "platform/sdl/sdl_canvas.h"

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

}  // namespace
}  // namespace quorvex
