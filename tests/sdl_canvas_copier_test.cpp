// The canvas copying its prepared pictures into the window itself leaves the very bytes
// SDL's software renderer leaves: a scene of solid tiles, see-through and turned sprites,
// tints, fades, mirrors, pictures cut by the view's edge and by the window's, and
// translucent fills between them, drawn both ways and compared byte for byte.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/sprite.h"
#include "platform/sdl/sdl_canvas.h"
#include "sdl_env.h"

namespace quorvex {
namespace {

// Solid, with a pattern, so a shifted or cut copy shows.
const SpriteInfo tile{"tile", 1, 64, 48, 0, 0, {}, [](Pixmap& pm, int) {
                          for (int y = 0; y < pm.height; ++y)
                              for (int x = 0; x < pm.width; ++x)
                                  pm.pixels[static_cast<std::size_t>(y * pm.width + x)] =
                                      static_cast<std::uint32_t>(x * 4) << 24 | static_cast<std::uint32_t>(y * 5) << 16 |
                                      0x3000u | 0xffu;
                      }};
// A soft disc on clear: every alpha from solid to clear, two frames of different colour.
const SpriteInfo glow{"glow", 2, 40, 40, 20, 20, {}, [](Pixmap& pm, int frame) {
                          for (int y = 0; y < pm.height; ++y)
                              for (int x = 0; x < pm.width; ++x) {
                                  const int dx = x - 20, dy = y - 20, d2 = dx * dx + dy * dy;
                                  const int a = d2 >= 400 ? 0 : d2 < 36 ? 255 : 255 - d2 * 255 / 400;
                                  pm.pixels[static_cast<std::size_t>(y * pm.width + x)] =
                                      (frame ? 0x30e0ff00u : 0xff804000u) | static_cast<std::uint32_t>(a);
                              }
                      }};

class CanvasCopier : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::use_dummy_drivers(); }
    void SetUp() override {
        sdl = std::make_unique<SdlRuntime>(false);
        // Wider than the view's shape: bars left and right that nothing may reach.
        window = std::make_unique<SdlWindow>(330, 160);
        canvas = std::make_unique<SdlCanvas>(*window);
        ASSERT_EQ(canvas->image_path(), SdlCanvas::ImagePath::prepared);
    }
    void TearDown() override {
        canvas.reset();
        window.reset();
        sdl.reset();
    }

    std::vector<std::uint8_t> drawn(SdlCanvas::Copier copier) {
        canvas->set_copier(copier);
        canvas->begin_frame(ViewRect{10, 5, 200, 100});
        for (int k = -1; k < 5; ++k) canvas->sprite(tile, 0, 10 + k * 64 + 0.3, -20.6, 1, 1, 0, white, 1);
        canvas->rect(0, 0, 400, 300, Color{20, 40, 200}, 0.35, false);
        const Color tints[] = {white, Color{255, 128, 0}, Color{0, 200, 90}};
        for (int i = 0; i < 24; ++i) {
            const double x = 10 + (i * 37) % 220 - 10, y = 5 + (i * 23) % 120 - 10;
            const double scale = (i % 3 == 0 ? -1 : 1) * (0.7 + 0.1 * (i % 5));
            canvas->sprite(glow, i, x, y, scale, i % 4 == 0 ? -scale : scale, i * 31.0, tints[i % 3],
                           i % 5 == 0 ? 1 : 0.2 + 0.03 * i);
        }
        canvas->rect(30, 20, 120, 80, Color{250, 250, 250}, 0.5, false);
        canvas->sprite(glow, 1, 205, 100, 2.5, 2.5, 0, white, 1);  // cut by the view's corner
        canvas->end_frame();
        return testing::window_bytes(window->renderer(), window->window());
    }

    std::vector<std::uint8_t> window_bytes() { return testing::window_bytes(window->renderer(), window->window()); }

    std::unique_ptr<SdlRuntime> sdl;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<SdlCanvas> canvas;
};

TEST_F(CanvasCopier, OwnCopiesLeaveTheBytesSdlLeaves) {
    const std::vector<std::uint8_t> sdls = drawn(SdlCanvas::Copier::sdl);
    const std::vector<std::uint8_t> ours = drawn(SdlCanvas::Copier::own);
    ASSERT_EQ(ours.size(), sdls.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) differ += ours[i] != sdls[i] ? 1 : 0;
    EXPECT_EQ(differ, 0u);
    // And the scene is no blank: the tiles and the sprites are in it.
    EXPECT_GT(testing::lit_pixels(ours), ours.size() / 8);
}

// The clear of a frame waits while only solid tiles are copied and then blackens only what
// they left bare: what the last frame left there, under tiles that moved away or never
// covered the whole view, and in the bars, must be gone as if the window had been cleared.
TEST_F(CanvasCopier, WhatSolidTilesLeaveBareIsClearedAsSdlClears) {
    struct Case {
        const char* name;
        int tiles;         // solid tiles in a row from the view's left; 0 none
        double tile_y;     // their top, in the view
        bool sprite_first; // a see-through sprite before the tiles
    };
    const Case cases[] = {
        {"tiles over the whole view", 5, -20.6, false},
        {"tiles over part of it", 2, 30.2, false},
        {"no tiles", 0, 0, false},
        {"a sprite before the tiles", 5, -20.6, true},
    };
    // A busy frame, then the case's: compared with SDL's own clear and copies.
    auto frames = [&](SdlCanvas::Copier copier, const Case& c) {
        canvas->set_copier(copier);
        canvas->begin_frame(ViewRect{10, 5, 200, 100});
        canvas->rect(-50, -50, 400, 300, Color{200, 90, 30}, 1, false);
        for (int i = 0; i < 6; ++i) canvas->sprite(glow, i, 20 + 30 * i, 40, 1.5, 1.5, 0, white, 1);
        canvas->end_frame();
        canvas->begin_frame(ViewRect{10, 5, 200, 100});
        if (c.sprite_first) canvas->sprite(glow, 0, 60, 60, 1, 1, 0, white, 0.6);
        for (int k = 0; k < c.tiles; ++k) canvas->sprite(tile, 0, 10 + k * 64 - 7.4, 5 + c.tile_y, 1, 1, 0, white, 1);
        canvas->sprite(glow, 1, 110, 50, 1, 1, 0, white, 1);
        canvas->end_frame();
        return window_bytes();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> sdls = frames(SdlCanvas::Copier::sdl, c);
        const std::vector<std::uint8_t> ours = frames(SdlCanvas::Copier::own, c);
        ASSERT_EQ(ours.size(), sdls.size());
        EXPECT_TRUE(ours == sdls);
        // The busy frame's orange is gone from the bars, whatever the case.
        EXPECT_EQ(ours[4 * 2 + 2], 0) << "the left bar keeps the last frame";
    }
}

}  // namespace
}  // namespace quorvex
