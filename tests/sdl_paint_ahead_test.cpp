// Images painted ahead on the painters' threads: the same pixels as painted when first
// drawn, handed over once, and a program that ends while they paint does not wait for all.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "art/catalogue.h"
#include "platform/sdl/paint_ahead.h"

namespace quorvex::testing {
namespace {

Pixmap painted_here(const SpriteInfo& s, int frame) {
    Pixmap pm;
    pm.width = s.width;
    pm.height = s.height;
    pm.pixels.assign(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height), 0);
    s.paint(pm, frame);
    return pm;
}

TEST(PaintAhead, EveryImageOfTheGameComesOutAsPaintedWhenFirstDrawn) {
    const auto all = sprites_in_order_of_need();
    PaintAhead ahead(all);
    // Taken in another order than painted: each waits for its own.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const SpriteInfo& s = **it;
        SCOPED_TRACE(s.name);
        const std::vector<PaintAhead::Painting> got = ahead.take(s);
        ASSERT_EQ(got.size(), static_cast<std::size_t>(s.frames));
        for (int f = 0; f < s.frames; ++f) {
            const Pixmap want = painted_here(s, f);
            EXPECT_EQ(got[static_cast<std::size_t>(f)].pixels.pixels, want.pixels) << "frame " << f;
            EXPECT_EQ(got[static_cast<std::size_t>(f)].reach, reach_of(want, s.origin_x, s.origin_y));
        }
        EXPECT_TRUE(ahead.take(s).empty()) << "handed over twice";
    }
}

TEST(PaintAhead, AnImageNotInTheListIsLeftToTheCanvas) {
    const SpriteInfo dot{"dot", 1, 4, 4, 2, 2, {}, [](Pixmap& pm, int) { pm.pixels[5] = 0xffffffffu; }};
    const SpriteInfo* list[] = {&dot};
    PaintAhead ahead(list);
    const SpriteInfo other{"other", 1, 4, 4, 0, 0, {}, [](Pixmap&, int) {}};
    EXPECT_TRUE(ahead.take(other).empty());
    ASSERT_EQ(ahead.take(dot).size(), 1u);
}

TEST(PaintAhead, EndingWhilePaintingStopsAtTheImageUnderWay) {
    std::atomic<int> painted{0};
    const SpriteInfo slow{"slow", 1, 256, 256, 0, 0, {}, [&](Pixmap& pm, int) {
                              for (int k = 0; k < 200; ++k)
                                  for (std::uint32_t& p : pm.pixels) p += static_cast<std::uint32_t>(k);
                              ++painted;
                          }};
    std::vector<SpriteInfo> many(64, slow);
    std::vector<const SpriteInfo*> list;
    for (const SpriteInfo& s : many) list.push_back(&s);
    { PaintAhead ahead(list); }
    EXPECT_LT(painted.load(), 64);
}

// The reach: the farthest corner of a lit pixel from the origin, whichever row holds it.
TEST(PaintAhead, ReachIsTheFarthestLitCorner) {
    Pixmap pm;
    pm.width = 10;
    pm.height = 6;
    pm.pixels.assign(60, 0);
    for (const int x : {3, 4, 7}) pm.pixels[2 * 10 + x] = 255;  // a row of three, with a gap
    pm.pixels[5 * 10 + 5] = 1;                                  // barely lit counts too
    // From (1, 1): the corner (8, 3) of pixel (7, 2) is 7 and 2 away; (6, 6) only 5 and 5.
    EXPECT_DOUBLE_EQ(reach_of(pm, 1, 1), std::hypot(7.0, 2.0));
    // From (9, 0): the lone pixel's corner (5, 6) lies beyond the row's first one's (3, 3).
    EXPECT_DOUBLE_EQ(reach_of(pm, 9, 0), std::max(std::hypot(6.0, 3.0), std::hypot(4.0, 6.0)));
    pm.pixels.assign(60, 0);
    EXPECT_EQ(reach_of(pm, 0, 0), 0);
}

}  // namespace
}  // namespace quorvex::testing
