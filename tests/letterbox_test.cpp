// The view fitted into windows of other shapes, and the pointer mapped back through it.
#include <gtest/gtest.h>

#include "platform/sdl/letterbox.h"

namespace quorvex {
namespace {

struct PointerCase {
    const char* what;
    double out_w, out_h;    // the window, in pixels
    double px, py;          // a pointer position in the window
    double view_x, view_y;  // where it lands in the 854 x 480 view
};

class LetterboxPointer : public ::testing::TestWithParam<PointerCase> {};

TEST_P(LetterboxPointer, WindowPixelsMapToViewPixels) {
    const PointerCase& c = GetParam();
    const Letterbox lb = Letterbox::fit(854, 480, c.out_w, c.out_h);
    EXPECT_NEAR(lb.to_view_x(c.px), c.view_x, 1e-9) << c.what;
    EXPECT_NEAR(lb.to_view_y(c.py), c.view_y, 1e-9) << c.what;
    // And back: drawing at that view pixel lands under the pointer.
    EXPECT_NEAR(lb.to_out_x(c.view_x), c.px, 1e-9) << c.what;
    EXPECT_NEAR(lb.to_out_y(c.view_y), c.py, 1e-9) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, LetterboxPointer,
    ::testing::Values(
        // Same shape, twice the size: no bars, every pixel halves.
        PointerCase{"double size, top-left", 1708, 960, 0, 0, 0, 0},
        PointerCase{"double size, bottom-right", 1708, 960, 1708, 960, 854, 480},
        // Wider: 1708 x 480 keeps scale 1 with 427-pixel bars left and right.
        PointerCase{"wider, picture's left edge", 1708, 480, 427, 240, 0, 240},
        PointerCase{"wider, picture's right edge", 1708, 480, 1281, 0, 854, 0},
        PointerCase{"wider, in the left bar", 1708, 480, 0, 100, -427, 100},
        // Taller: 854 x 960 keeps scale 1 with 240-pixel bars above and below.
        PointerCase{"taller, picture's top edge", 854, 960, 100, 240, 100, 0},
        PointerCase{"taller, below the picture", 854, 960, 427, 960, 427, 720},
        // Taller and smaller: 427 x 480 halves the view, bars of 120 pixels.
        PointerCase{"smaller and taller, centre", 427, 480, 213.5, 240, 427, 240}),
    [](const auto& param_info) { return "case" + std::to_string(param_info.index); });

TEST(Letterbox, PictureIsCentredAndFillsOneSideExactly) {
    const struct {
        double out_w, out_h, scale, off_x, off_y;
    } cases[] = {{1708, 480, 1, 427, 0}, {854, 960, 1, 0, 240}, {1281, 1000, 1.5, 0, 140}, {2000, 720, 1.5, (2000 - 1281) / 2.0, 0}};
    for (const auto& c : cases) {
        const Letterbox lb = Letterbox::fit(854, 480, c.out_w, c.out_h);
        EXPECT_DOUBLE_EQ(lb.scale, c.scale);
        EXPECT_DOUBLE_EQ(lb.offset_x, c.off_x);
        EXPECT_DOUBLE_EQ(lb.offset_y, c.off_y);
        EXPECT_DOUBLE_EQ(lb.offset_x * 2 + lb.width, c.out_w);
        EXPECT_DOUBLE_EQ(lb.offset_y * 2 + lb.height, c.out_h);
    }
}

}  // namespace
}  // namespace quorvex
