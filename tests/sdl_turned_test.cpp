// Pictures made ahead for the software renderer: where a turned image's pixels go, that a
// stretched tile stays solid to its edges, how sparse pictures split, and the cache's order
// of forgetting.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/sdl/sdl_window.h"
#include "platform/sdl/turned_cache.h"
#include "platform/sdl/turned_image.h"
#include "sdl_env.h"

namespace quorvex {
namespace {

// Checks the steps a picture goes through before it is drawn: small pixmaps are turned or
// stretched, tinted, split into rectangles around their lit pixels, and kept in a cache of limited
// size. Colours are packed with red in the top byte and alpha in the lowest, so a pixel counts as
// lit when its low byte is not zero. The image tests read results relative to the anchor, the
// place where the source's origin ended up. Only the cache tests need a window and renderer; the
// others work on plain memory.
constexpr std::uint32_t red_px = 0xff0000ffu, blue_px = 0x0000ffffu;

Pixmap filled(int w, int h, std::uint32_t (*at)(int x, int y)) {
    Pixmap pm;
    pm.width = w;
    pm.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pm.pixels.push_back(at(x, y));
    return pm;
}

// Reads the pixel that holds a point, with anything outside the picture read as clear. Rounding
// down rather than towards zero matters just left of or above the picture: -0.5 becomes -1 and is
// clear, where a plain cast would give column 0.
std::uint32_t pixel(const TurnedImage& t, double x, double y) {
    const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
    if (px < 0 || py < 0 || px >= t.pixels.width || py >= t.pixels.height) return 0;
    return t.pixels.pixels[static_cast<std::size_t>(py * t.pixels.width + px)];
}

// 8 x 4: the left half red, the right half blue.
const Pixmap halves = filled(8, 4, [](int x, int) { return x < 4 ? red_px : blue_px; });

TEST(TurnedImage, TurnsCounterClockwiseAroundTheOrigin) {
    // Origin at the left end's middle, doubled, turned a quarter: the image now points up.
    const TurnedImage t = turn_image(halves, 0, 2, 2, 2, 90);
    // Doubled, the image reaches 16 pixels up from its origin: 4 up is source column 2, in the red
    // half, and 12 up is column 6, in the blue.
    EXPECT_EQ(pixel(t, t.anchor_x + 1, t.anchor_y - 4), red_px);
    EXPECT_EQ(pixel(t, t.anchor_x - 1, t.anchor_y - 12), blue_px);
    EXPECT_EQ(pixel(t, t.anchor_x + 1, t.anchor_y + 4), 0u) << "nothing below the origin";
    EXPECT_LE(t.pixels.width, 8 + 6) << "about as wide as the turned image is high";
    EXPECT_FALSE(t.opaque);
}

TEST(TurnedImage, MirroringFlipsAroundTheOrigin) {
    // Mirroring points the image left and the half turn points it right again, but upside down.
    // The halves do not vary from top to bottom, so only the left-to-right order is tested.
    const TurnedImage t = turn_image(halves, 0, 2, -1, 1, 180);  // mirrored and turned back: as drawn
    EXPECT_EQ(pixel(t, t.anchor_x + 1.5, t.anchor_y + 0.5), red_px);
    EXPECT_EQ(pixel(t, t.anchor_x + 6.5, t.anchor_y - 0.5), blue_px);
}

TEST(TurnedImage, ClearOutsideTheTurnedRectangle) {
    const Pixmap solid = filled(16, 16, [](int, int) { return red_px; });
    const TurnedImage t = turn_image(solid, 8, 8, 1, 1, 45);
    EXPECT_EQ(pixel(t, 0.5, 0.5) & 255, 0u) << "corner of the bounding box";
    EXPECT_EQ(pixel(t, t.anchor_x, t.anchor_y), red_px);
    // The square reaches 8 pixels from its centre to a side but about 11.3 to a corner, so 10.5 up
    // is painted only if the square really was turned.
    EXPECT_EQ(pixel(t, t.anchor_x, t.anchor_y - 10.5), red_px) << "the turned corner, pointing up";
}

TEST(TurnedImage, OnlyThePaintedPartIsTurned) {
    // A 64 x 64 image with one lit pixel next to its origin: the result stays tiny.
    Pixmap dot = filled(64, 64, [](int x, int y) { return x == 33 && y == 32 ? red_px : 0u; });
    // The lit pixel's centre lies 1.5 right of and 0.5 below the origin; turned by 30 degrees it
    // comes to about 1.55 right and 0.32 above, near the point read below.
    const TurnedImage t = turn_image(dot, 32, 32, 1, 1, 30);
    EXPECT_LE(t.pixels.width, 6);
    EXPECT_LE(t.pixels.height, 6);
    EXPECT_NE(pixel(t, t.anchor_x + 1.2, t.anchor_y - 0.1) & 255, 0u);
}

TEST(StretchImage, SolidTilesStaySolidToTheirEdges) {
    // Three columns stretched threefold: the border columns keep their own colour, so two
    // copies side by side meet without a darker seam.
    const Pixmap cols = filled(3, 1, [](int x, int) { return x == 0 ? red_px : x == 1 ? 0x00ff00ffu : blue_px; });
    const TurnedImage t = stretch_image(cols, 0, 0, 9, 2, false, false);
    EXPECT_TRUE(t.opaque);
    EXPECT_EQ(pixel(t, 0.5, 0.5), red_px);
    EXPECT_EQ(pixel(t, 8.5, 1.5), blue_px);
    const TurnedImage m = stretch_image(cols, 1, 0, 9, 2, true, false);
    EXPECT_EQ(pixel(m, 0.5, 0.5), blue_px);
    // Stretched threefold, the origin at column 1 lies 3 from the left; mirrored in a width of 9
    // it lies at 9 - 3 = 6.
    EXPECT_DOUBLE_EQ(m.anchor_x, 6) << "the origin, one column from the right, after mirroring";
}

TEST(Bake, TintAndOpacityGoIntoThePixels) {
    TurnedImage t = stretch_image(filled(2, 2, [](int, int) { return 0xffffffffu; }), 0, 0, 2, 2, false, false);
    bake(t, Color{255, 128, 0}, 0.5);
    // Green is 255 * 128 / 255 = 128, or 0x80. Alpha is 255 * 0.5 = 127.5, which rounds up to 0x80
    // as well.
    EXPECT_EQ(pixel(t, 0.5, 0.5), 0xff800080u);
    EXPECT_FALSE(t.opaque);
}

// Every value of every channel rounds as one multiply and round per channel would: a tint
// or fade baked in must leave the bytes SDL's own modulation was matched against.
TEST(Bake, EveryChannelValueRoundsToTheNearest) {
    TurnedImage t;
    // Multiplying by an odd number modulo 256 only reorders the values, so each of the four
    // channels takes all of 0 to 255 once across the row.
    t.pixels = filled(256, 1, [](int x, int) {
        const auto v = static_cast<std::uint32_t>(x);
        return v << 24 | (255 - v) << 16 | (v * 7 & 255) << 8 | (v * 13 & 255);
    });
    // bake() changes the picture in place, so the expected values have to come from a copy taken
    // first.
    const Pixmap before = t.pixels;
    const Color tint{201, 77, 3};
    // 19/32 is exact in binary, so true halves occur: an alpha of 16 gives 9.5, which must become
    // 10.
    const double alpha = 19 / 32.0;
    bake(t, tint, alpha);
    auto times = [](std::uint32_t v, double f) { return static_cast<std::uint32_t>(std::lround(v * f)); };
    for (std::size_t i = 0; i < before.pixels.size(); ++i) {
        const std::uint32_t p = before.pixels[i];
        const std::uint32_t want = times(p >> 24, 201 / 255.0) << 24 | times(p >> 16 & 255, 77 / 255.0) << 16 |
                                   times(p >> 8 & 255, 3 / 255.0) << 8 | times(p & 255, alpha);
        ASSERT_EQ(t.pixels.pixels[i], want) << "pixel " << i;
    }
}

bool covers(const std::vector<SDL_Rect>& pieces, int x, int y) {
    const SDL_Point p{x, y};
    for (const SDL_Rect& r : pieces)
        if (SDL_PointInRect(&p, &r)) return true;
    return false;
}

// Every lit pixel lies in exactly one piece.
void expect_disjoint_cover(const Pixmap& pm, const std::vector<SDL_Rect>& pieces) {
    // No two pieces may share a pixel: a half-transparent pixel copied twice would be blended
    // twice. Together with the cover check below, this leaves exactly one piece for each lit
    // pixel. Clear pixels may fall inside a piece or outside them all.
    for (std::size_t i = 0; i < pieces.size(); ++i)
        for (std::size_t j = i + 1; j < pieces.size(); ++j)
            EXPECT_FALSE(SDL_HasIntersection(&pieces[i], &pieces[j])) << i << " and " << j;
    for (int y = 0; y < pm.height; ++y)
        for (int x = 0; x < pm.width; ++x)
            if (pm.pixels[static_cast<std::size_t>(y * pm.width + x)] & 255) {
                EXPECT_TRUE(covers(pieces, x, y)) << x << "," << y;
            }
}

TEST(LitPieces, FewStarsOnAClearTileAreCopiedAlone) {
    const Pixmap stars = filled(256, 256, [](int x, int y) {
        return (std::abs(x - 20) < 3 && std::abs(y - 30) < 3) || (std::abs(x - 200) < 2 && std::abs(y - 190) < 2) ||
                       (x == 255 && y == 0)
                   ? 0xffffff80u
                   : 0u;
    });
    const auto pieces = lit_pieces(stars);
    expect_disjoint_cover(stars, pieces);
    int area = 0;
    for (const SDL_Rect& r : pieces) area += r.w * r.h;
    // Only 25 + 9 + 1 = 35 pixels are lit. The limit of 1310 leaves room for pieces looser than
    // the stars, but not for copying much of the tile.
    EXPECT_LT(area, 256 * 256 / 50);
}

TEST(LitPieces, GridLinesBecomeLongStrips) {
    const Pixmap grid = filled(128, 256, [](int x, int y) { return (x % 64 == 32 || y % 64 == 32) ? 0x4080ff40u : 0u; });
    const auto pieces = lit_pieces(grid);
    expect_disjoint_cover(grid, pieces);
    // Two upright and four level lines cross at eight places. Pieces may not overlap, so lines
    // have to be cut at crossings, and the limit leaves room for that.
    EXPECT_LT(pieces.size(), 24u) << "not one piece per block";
}

TEST(LitPieces, MostlyLitOrSmallPicturesStayWhole) {
    // 100 of 128 columns are lit, about 78 percent; the single piece keeps the clear columns too,
    // hence the width of 128.
    const Pixmap solid = filled(128, 128, [](int x, int) { return x < 100 ? red_px : 0u; });
    ASSERT_EQ(lit_pieces(solid).size(), 1u);
    EXPECT_EQ(lit_pieces(solid)[0].w, 128);
    const Pixmap small = filled(40, 40, [](int x, int y) { return x == 0 && y == 0 ? red_px : 0u; });
    EXPECT_EQ(lit_pieces(small).size(), 1u);
}

class Cache : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::use_dummy_drivers(); }
    void SetUp() override {
        sdl = std::make_unique<SdlRuntime>(false);
        window = std::make_unique<SdlWindow>(64, 64);
    }
    // The window goes before the runtime it was made under. A test's cache is local to its body,
    // so it is already gone when the renderer is taken down here.
    void TearDown() override {
        window.reset();
        sdl.reset();
    }
    std::unique_ptr<SdlRuntime> sdl;
    std::unique_ptr<SdlWindow> window;
};

TEST_F(Cache, ForgetsTheLeastLatelyDrawnOnceFull) {
    const Pixmap tile = filled(16, 16, [](int, int) { return red_px; });
    // Room for two 16 x 16 pictures.
    TurnedCache cache(window->renderer(), SDL_GetWindowPixelFormat(window->window()), 2 * 16 * 16 * 4);
    int made = 0;
    auto get = [&](int frame) {
        // The callback runs only when the key is not in the cache, so `made` counts the misses.
        return cache.get(TurnedKey{&tile, frame, 16, 16}, [&] {
            ++made;
            return stretch_image(tile, 0, 0, 16, 16, false, false);
        });
    };
    ASSERT_NE(get(0), nullptr);
    get(1);
    get(0);  // 0 is now the later drawn
    get(2);  // pushes out 1
    EXPECT_EQ(made, 3);
    get(0);
    EXPECT_EQ(made, 3) << "0 was kept";
    get(1);
    EXPECT_EQ(made, 4) << "1 was forgotten";
    EXPECT_EQ(cache.hits(), 2u);
    EXPECT_EQ(cache.misses(), 4u);
    // Each picture takes 16 * 16 * 4 = 1024 bytes, so the limit is 2048 and a third picture always
    // costs an earlier one its place.
    EXPECT_LE(cache.bytes(), std::size_t{2 * 16 * 16 * 4});
}

TEST_F(Cache, AKeptPictureOutlastsTheRushOfOthersUntilReleased) {
    const Pixmap tile = filled(16, 16, [](int, int) { return red_px; });
    TurnedCache cache(window->renderer(), SDL_GetWindowPixelFormat(window->window()), 2 * 16 * 16 * 4);
    int made = 0;
    auto get = [&](int frame, bool keep) {
        return cache.get(TurnedKey{&tile, frame, 16, 16}, [&] {
            ++made;
            TurnedCache::Entry e = TurnedCache::entry_of(stretch_image(tile, 0, 0, 16, 16, false, false));
            // The mark is set as the picture is made, so `keep` has no effect on a call that finds
            // its picture already there.
            e.kept = keep;
            return e;
        });
    };
    get(0, true);
    // The kept picture holds half the room, so these five take turns in the other half.
    for (int frame = 1; frame <= 5; ++frame) get(frame, false);
    EXPECT_EQ(made, 6);
    get(0, true);
    EXPECT_EQ(made, 6) << "the kept picture was pushed out";
    EXPECT_LE(cache.bytes(), std::size_t{2 * 16 * 16 * 4});
    // Picture 0 was the last one drawn, so after its release it takes two new pictures to push it
    // out: 6 displaces 5, then 7 displaces 0, and asking for 0 makes the ninth.
    cache.release_kept();
    get(6, false);
    get(7, false);
    get(0, false);
    EXPECT_EQ(made, 9) << "a released picture goes the way of the others";
}

}  // namespace
}  // namespace quorvex
