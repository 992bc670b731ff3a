// An unturned picture fading in and out, tinted, bakes each step from one stretch kept for
// the purpose; every frame holds exactly the bytes of a frame that stretched it anew.
#include <SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "platform/sprite.h"
#include "platform/sdl/sdl_canvas.h"
#include "sdl_env.h"

namespace quorvex {
namespace {

// Stripes of colour and opacity, so that a stretch, a tint and a fade all show.
void paint_card(Pixmap& pm, int frame) {
    for (int y = 0; y < pm.height; ++y)
        for (int x = 0; x < pm.width; ++x) {
            const auto red = static_cast<std::uint32_t>((x * 3 + frame * 90) & 255);
            const auto alpha = static_cast<std::uint32_t>(y % 9 == 0 ? 0 : 90 + (x + y) % 166);
            pm.pixels[static_cast<std::size_t>(y * pm.width + x)] = red << 24 | static_cast<std::uint32_t>(y * 2) << 16 | 0x7000u | alpha;
        }
}

SpriteInfo card() { return SpriteInfo{"card", 2, 80, 50, 0, 0, {}, paint_card}; }

TEST(Fade, EachStepBakedFromAKeptStretchIsTheStepStretchedAnew) {
    testing::use_dummy_drivers();
    SdlRuntime sdl(false);
    SdlWindow window(330, 160);  // a scale of 1.6: every copy is a stretch
    SdlCanvas canvas(window);
    ASSERT_EQ(canvas.image_path(), SdlCanvas::ImagePath::prepared);
    const SpriteInfo fading = card();
    std::deque<SpriteInfo> fresh;  // a record of its own each frame: nothing kept from before

    auto frame_of = [&](const SpriteInfo& s, int k) {
        canvas.begin_frame(ViewRect{0, 0, 200, 100});
        // In over 40 frames and out again, in two tints, each frame mirrored or not, and a
        // second card fading beside it, so that more than one stretch is kept at once.
        const double alpha = (k < 40 ? k : 80 - k) / 40.0;
        const Color tint = k % 20 < 10 ? white : Color{255, 160, 40};
        canvas.sprite(s, 0, 20, 10, k % 3 == 0 ? -1.2 : 1.2, 1.2, 0, tint, alpha);
        canvas.sprite(s, 1, 110, 40, 1, 1, 0, white, 1 - alpha / 2);
        canvas.end_frame();
        return testing::window_bytes(window.renderer(), window.window());
    };

    for (int k = 1; k < 80; ++k) {
        SCOPED_TRACE(k);
        const std::vector<std::uint8_t> kept = frame_of(fading, k);
        const std::vector<std::uint8_t> anew = frame_of(fresh.emplace_back(card()), k);
        ASSERT_EQ(kept.size(), anew.size());
        EXPECT_TRUE(kept == anew);
        EXPECT_GT(testing::lit_pixels(kept), 2000u);
    }
}

}  // namespace
}  // namespace quorvex
