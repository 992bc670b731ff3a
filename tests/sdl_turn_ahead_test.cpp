// A large sprite turning slowly and stepping through its frames has its next pictures made
// beside the game; the frames drawn from them hold exactly the bytes of frames whose
// pictures were all made on the spot.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <vector>

#include "platform/sprite.h"
#include "platform/sdl/sdl_canvas.h"
#include "sdl_env.h"

namespace quorvex {
namespace {

// A disc whose colour runs round it, so that every turn shows; each frame a smaller disc,
// so that each frame turns in steps of its own size.
void paint_disc(Pixmap& pm, int frame) {
    const double radius = 85 - 12 * frame;
    for (int y = 0; y < pm.height; ++y)
        for (int x = 0; x < pm.width; ++x) {
            const double dx = x + 0.5 - 90, dy = y + 0.5 - 90;
            const double r = std::hypot(dx, dy);
            if (r > radius) continue;
            const double a = std::atan2(dy, dx);
            const auto red = static_cast<std::uint32_t>(127 + 127 * std::cos(3 * a));
            const auto green = static_cast<std::uint32_t>(std::fmod(r * 7, 256));
            const auto alpha = static_cast<std::uint32_t>(r > radius - 4 ? 120 : 255);
            pm.pixels[static_cast<std::size_t>(y * pm.width + x)] = red << 24 | green << 16 | 0x5000u | alpha;
        }
}

SpriteInfo disc() { return SpriteInfo{"disc", 3, 180, 180, 90, 90, {}, paint_disc}; }

TEST(TurnAhead, FramesFromPicturesMadeAheadMatchPicturesMadeOnTheSpot) {
    testing::use_dummy_drivers();
    SdlRuntime sdl(false);
    SdlWindow window(400, 300);
    SdlCanvas canvas(window);
    ASSERT_EQ(canvas.image_path(), SdlCanvas::ImagePath::prepared);
    const SpriteInfo turning = disc();
    // A sprite record of its own each frame: the cache keeps pictures by record, so none of
    // these finds anything made before, ahead or not.
    std::deque<SpriteInfo> fresh;

    auto frame_of = [&](const SpriteInfo& s, int k) {
        canvas.begin_frame(ViewRect{0, 0, 400, 300});
        // Each frame for four, then the next; turning all the while, and once back.
        const double angle = k < 20 ? 10 + 0.45 * k : 10 + 0.45 * (40 - k);
        canvas.sprite(s, (k / 4) % 3, 200, 150, 1, 1, angle, white, 1);
        canvas.end_frame();
        return testing::window_bytes(window.renderer(), window.window());
    };

    std::uint64_t needed = 0, found = 0;  // new pictures the turning sprite's frames wanted
    for (int k = 0; k < 30; ++k) {
        SCOPED_TRACE(k);
        const std::uint64_t misses = canvas.turned().misses(), made_ahead = canvas.pictures_made_ahead();
        const std::vector<std::uint8_t> ahead = frame_of(turning, k);
        needed += canvas.turned().misses() - misses;
        found += canvas.pictures_made_ahead() - made_ahead;
        canvas.finish_stretches();  // what this frame asked for is there by the next
        const std::vector<std::uint8_t> on_the_spot = frame_of(fresh.emplace_back(disc()), k);
        ASSERT_EQ(ahead.size(), on_the_spot.size());
        EXPECT_TRUE(ahead == on_the_spot);
        EXPECT_GT(testing::lit_pixels(ahead), 10000u);
    }
    // Most new turns and frames were found made ahead: all but a few, such as the first
    // and the first after the turn back.
    EXPECT_GT(needed, 10u);
    EXPECT_GE(4 * found, 3 * needed);
}

}  // namespace
}  // namespace quorvex
