// Whatever size or place a draw call asks for, the canvas makes no picture beyond a sane
// bound: a pad scale of 1000 read from a damaged save once had SDL's software renderer
// prepare a 65 GB picture, and 1e308 overflowed a float-to-int cast.
#include <gtest/gtest.h>

#include <limits>

#include "art/frontend_sprites.h"
#include "platform/sdl/sdl_canvas.h"
#include "sdl_env.h"

namespace quorvex {
namespace {

class CanvasBounds : public ::testing::TestWithParam<SdlCanvas::ImagePath> {
protected:
    static void SetUpTestSuite() { testing::use_dummy_drivers(); }
    void SetUp() override {
        sdl = std::make_unique<SdlRuntime>(false);
        window = std::make_unique<SdlWindow>(854, 480);
        canvas = std::make_unique<SdlCanvas>(*window);
        canvas->set_image_path(GetParam());
    }
    void TearDown() override {
        canvas.reset();
        window.reset();
        sdl.reset();
    }
    std::unique_ptr<SdlRuntime> sdl;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<SdlCanvas> canvas;
};

TEST_P(CanvasBounds, HugeScalesAndFarPlacesPrepareNothingHuge) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Ask {
        double x, y, scale, angle;
    };
    const Ask asks[] = {
        {400, 240, 1000, 0}, {400, 240, 100, 0},  {400, 240, 100, 33}, {400, 240, 1e308, 0},
        {400, 240, 1e308, 45}, {400, 240, inf, 0}, {400, 240, nan, 10}, {1e9, 240, 1, 0},
        {1e300, -1e300, 1, 30}, {nan, 240, 1, 0},  {400, 240, 1, inf},
    };
    for (int frame = 0; frame < 3; ++frame) {
        canvas->begin_frame(ViewRect{0, 0, 854, 480});
        for (const Ask& a : asks) {
            SCOPED_TRACE(::testing::Message() << a.x << " " << a.y << " " << a.scale << " " << a.angle);
            canvas->sprite(sprites::preview_padtop, 0, a.x, a.y, a.scale, a.scale, a.angle, white, 1);
            canvas->sprite(sprites::preview_padtop, 0, a.x, a.y, -a.scale, a.scale, a.angle, white, 0.5);
            canvas->text(Font::regular, a.x, a.y, "Pad Scale", Align::center, white, 1, a.scale, a.scale);
            canvas->rect(a.x, a.y, a.x * a.scale, a.y * a.scale, white, 1, false);
            canvas->rect(-a.x * a.scale, a.y, a.x, a.y * a.scale, white, 1, true);
            canvas->line(a.x, a.y, a.x * a.scale, a.y - a.scale, white, 1, a.scale);
        }
        canvas->end_frame();
    }
    // Budgeted pictures only: nothing near the gigabytes a full-size 1000x pad would take.
    EXPECT_LT(canvas->turned().bytes(), std::size_t{96} << 20);
}

TEST_P(CanvasBounds, ALargeButSaneSpriteIsStillDrawn) {
    canvas->begin_frame(ViewRect{0, 0, 854, 480});
    canvas->sprite(sprites::preview_padtop, 0, 427, 240, 3, 3, 0, white, 1);
    canvas->end_frame();
    std::uint8_t px[4] = {};
    const SDL_Rect r{427, 240, 1, 1};
    ASSERT_EQ(SDL_RenderReadPixels(window->renderer(), &r, SDL_PIXELFORMAT_RGBA32, px, 4), 0);
    EXPECT_NE(px[0] + px[1] + px[2], 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, CanvasBounds,
                         ::testing::Values(SdlCanvas::ImagePath::direct, SdlCanvas::ImagePath::prepared));

}  // namespace
}  // namespace quorvex
