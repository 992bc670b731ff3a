// Pictures made ahead are the pictures the canvas would have made in the frame: the same
// pieces, the same pixels; and what was never asked for, or was forgotten, is not handed out.
#include <gtest/gtest.h>

#include "platform/sdl/stretch_ahead.h"

#include <vector>

namespace quorvex {
namespace {

Pixmap gradient(int w, int h) {
    Pixmap pm{w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h))};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pm.pixels[static_cast<std::size_t>(y * w + x)] =
                static_cast<std::uint32_t>((x * 5) & 255) << 24 | static_cast<std::uint32_t>((y * 3) & 255) << 16 |
                0x4000u | static_cast<std::uint32_t>((x + y) % 7 == 0 ? 0 : (x * y) & 255);
    return pm;
}

TEST(StretchAhead, HandsOverWhatTheCanvasWouldMake) {
    const Pixmap source = gradient(96, 40);
    StretchAhead ahead;
    // Stretched larger, mirrored, and smaller: each as the frame would stretch it itself.
    const TurnedKey keys[] = {{&source, 0, 151, 63, 0, false, false, 0},
                              {&source, 0, 150, 64, 0, true, false, 0},
                              {&source, 0, 40, 17, 0, false, true, 0}};
    for (const TurnedKey& k : keys) ahead.want(k, source, 3, 5);
    ahead.finish();
    for (const TurnedKey& k : keys) {
        SCOPED_TRACE(::testing::Message() << k.w << "x" << k.h);
        EXPECT_TRUE(ahead.wanted(k));
        const std::optional<TurnedCache::Entry> early = ahead.take(k);
        ASSERT_TRUE(early.has_value());
        const TurnedCache::Entry now =
            TurnedCache::entry_of(stretch_image(source, 3, 5, k.w, k.h, k.mirror_x, k.mirror_y));
        EXPECT_EQ(early->pixels, now.pixels);
        ASSERT_EQ(early->pieces.size(), now.pieces.size());
        for (std::size_t i = 0; i < now.pieces.size(); ++i) {
            EXPECT_TRUE(SDL_RectEquals(&early->pieces[i].at, &now.pieces[i].at));
            EXPECT_EQ(early->pieces[i].offset, now.pieces[i].offset);
        }
        EXPECT_EQ(early->anchor_x, now.anchor_x);
        EXPECT_EQ(early->anchor_y, now.anchor_y);
        // Handed over once.
        EXPECT_FALSE(ahead.take(k).has_value());
    }
}

TEST(StretchAhead, GivesNothingNotAskedForOrForgotten) {
    const Pixmap source = gradient(64, 64);
    StretchAhead ahead;
    const TurnedKey asked{&source, 0, 80, 80, 0, false, false, 0}, other{&source, 0, 81, 80, 0, false, false, 0};
    ahead.want(asked, source, 0, 0);
    ahead.finish();
    EXPECT_FALSE(ahead.take(other).has_value());
    ahead.forget();
    EXPECT_FALSE(ahead.wanted(asked));
    EXPECT_FALSE(ahead.take(asked).has_value());
}

// A turn made ahead is handed over only when the frame asks for it at the same angle
// quantum; and of turns never taken only the last few are kept.
TEST(StretchAhead, TurnsAreHandedOverAtTheirOwnAngleAndFewAreKept) {
    const Pixmap source = gradient(64, 64);
    StretchAhead ahead;
    auto turned = [&](int at, int steps) { return [&source, at, steps] { return turn_image(source, 30, 20, 1.5, 1.5, 360.0 * at / steps); }; };
    const TurnedKey key{&source, 0, 96, 96, 7, false, false, 0};
    ahead.want_turn(key, 400, turned(7, 400));
    ahead.finish();
    const std::optional<TurnedCache::Entry> early = ahead.take(key, 400);
    ASSERT_TRUE(early.has_value());
    EXPECT_EQ(early->pixels, TurnedCache::entry_of(turned(7, 400)()).pixels);
    EXPECT_EQ(ahead.handed_over(), 1u);
    // The same key turned in other steps is another angle: not handed over, and gone.
    ahead.want_turn(key, 400, turned(7, 400));
    ahead.finish();
    EXPECT_FALSE(ahead.take(key, 401).has_value());
    EXPECT_FALSE(ahead.wanted(key));
    // One more than are kept: the first is let go, the last is there.
    std::vector<TurnedKey> keys;
    for (int t = 1; t <= static_cast<int>(StretchAhead::kept_turns) + 1; ++t) {
        keys.push_back(TurnedKey{&source, 0, 96, 96, t, false, false, 0});
        ahead.want_turn(keys.back(), 400, turned(t, 400));
    }
    ahead.finish();
    EXPECT_FALSE(ahead.wanted(keys.front()));
    EXPECT_FALSE(ahead.take(keys.front(), 400).has_value());
    EXPECT_TRUE(ahead.take(keys.back(), 400).has_value());
    EXPECT_EQ(ahead.handed_over(), 2u);
}

}  // namespace
}  // namespace quorvex
