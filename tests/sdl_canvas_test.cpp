// What the SDL canvas puts into pixels, read back from SDL's software renderer: the view's
// letterbox, where a sprite lands for its origin, flip and angle, text, tiled layers.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "platform/sprite.h"
#include "platform/sdl/sdl_canvas.h"
#include "sdl_env.h"

namespace quorvex {
namespace {

constexpr std::uint32_t rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return (std::uint32_t{r} << 24) | (std::uint32_t{g} << 16) | (std::uint32_t{b} << 8) | 0xffu;
}

struct Rgb {
    int r, g, b;
    friend bool operator==(Rgb, Rgb) = default;
    friend std::ostream& operator<<(std::ostream& o, Rgb c) {
        return o << "(" << c.r << "," << c.g << "," << c.b << ")";
    }
};
constexpr Rgb black_px{0, 0, 0}, red_px{255, 0, 0}, blue_px{0, 0, 255}, green_px{0, 255, 0};

// A 200 x 200 window showing a 100 x 50 view: scale 2, bars of 50 pixels above and below.
class CanvasPixels : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::use_dummy_drivers(); }
    void SetUp() override {
        sdl = std::make_unique<SdlRuntime>(false);
        window = std::make_unique<SdlWindow>(200, 200);
        canvas = std::make_unique<SdlCanvas>(*window);
    }
    void TearDown() override {
        canvas.reset();
        window.reset();
        sdl.reset();
    }
    void begin(double vx = 0, double vy = 0) { canvas->begin_frame(ViewRect{vx, vy, 100, 50}); }
    // The colour of the output pixel that holds a view position.
    Rgb at_view(double vx, double vy) { return at_out(static_cast<int>(vx * 2), static_cast<int>(50 + vy * 2)); }
    Rgb at_out(int x, int y) {
        std::uint8_t px[4] = {};
        const SDL_Rect r{x, y, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(window->renderer(), &r, SDL_PIXELFORMAT_RGBA32, px, 4), 0);
        return {px[0], px[1], px[2]};
    }
    // Output columns in row y that are not black.
    int lit_in_row(int y, int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x) n += at_out(x, y) == black_px ? 0 : 1;
        return n;
    }

    std::unique_ptr<SdlRuntime> sdl;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<SdlCanvas> canvas;
};

TEST_F(CanvasPixels, ViewFillsTheWindowsWidthBetweenBlackBars) {
    begin(1000, 500);
    canvas->rect(900, 400, 1200, 700, red, 1, false);  // larger than the view on every side
    EXPECT_EQ(at_out(100, 100), red_px);
    EXPECT_EQ(at_out(0, 50), red_px);
    EXPECT_EQ(at_out(199, 149), red_px);
    EXPECT_EQ(at_out(100, 49), black_px) << "top bar";
    EXPECT_EQ(at_out(100, 150), black_px) << "bottom bar";
}

TEST_F(CanvasPixels, RectanglesAreInRoomCoordinatesAndOutlinesAreHollow) {
    begin(1000, 500);
    canvas->rect(1010, 510, 1030, 530, Color{0, 0, 255}, 1, true);
    EXPECT_EQ(at_view(10, 20), blue_px) << "left edge";
    EXPECT_EQ(at_view(29, 20), blue_px) << "right edge";
    EXPECT_EQ(at_view(20, 20), black_px) << "inside stays empty";
    EXPECT_EQ(at_view(9, 20), black_px);
    canvas->rect(1040, 510, 1050, 520, Color{0, 255, 0}, 0, false);
    EXPECT_EQ(at_view(45, 15), black_px) << "opacity 0 draws nothing";
}

struct SpriteCase {
    const char* what;
    double xscale, yscale, angle;
    double red_x, red_y, blue_x, blue_y;  // view pixels where each half must show
};

class SpritePlacement : public CanvasPixels, public ::testing::WithParamInterface<SpriteCase> {};

// A 4 x 2 image, left half red, right half blue, its origin at its left end's top.
TEST_P(SpritePlacement, HalvesLandWhereOriginScaleAndAngleSay) {
    SpriteInfo s;
    s.name = "halves";
    s.width = 4;
    s.height = 2;
    s.paint = [](Pixmap& pm, int) {
        for (int y = 0; y < pm.height; ++y)
            for (int x = 0; x < pm.width; ++x)
                pm.pixels[static_cast<std::size_t>(y * pm.width + x)] = x < 2 ? rgba(255, 0, 0) : rgba(0, 0, 255);
    };
    const SpriteCase& c = GetParam();
    begin();
    canvas->sprite(s, 0, 50, 20, c.xscale, c.yscale, c.angle, white, 1);
    EXPECT_EQ(at_view(c.red_x, c.red_y), red_px) << c.what;
    EXPECT_EQ(at_view(c.blue_x, c.blue_y), blue_px) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, SpritePlacement,
    // Probes sit on the outer pixel of each half: scaling blends neighbouring pixels, and
    // only there is the neighbour of the same colour.
    ::testing::Values(SpriteCase{"plain", 1, 1, 0, 50.75, 21, 53.75, 21},
                      SpriteCase{"mirrored around the origin", -1, 1, 0, 49.25, 21, 46.25, 21},
                      SpriteCase{"doubled", 2, 2, 0, 51.25, 22, 57.25, 22},
                      // Counter-clockwise with y down: the image's x axis now points up.
                      SpriteCase{"turned 90", 1, 1, 90, 51, 19.25, 51, 16.25},
                      SpriteCase{"flipped upside down", 1, -1, 0, 50.75, 19, 53.75, 19}),
    [](const auto& param_info) { return "case" + std::to_string(param_info.index); });

TEST_F(CanvasPixels, TintAndOpacityApplyToSprites) {
    SpriteInfo s;
    s.name = "white";
    s.width = 4;
    s.height = 4;
    s.paint = [](Pixmap& pm, int) { std::fill(pm.pixels.begin(), pm.pixels.end(), rgba(255, 255, 255)); };
    begin();
    canvas->sprite(s, 0, 10, 10, 1, 1, 0, Color{0, 255, 0}, 1);
    canvas->sprite(s, 0, 30, 10, 1, 1, 0, white, 0);
    EXPECT_EQ(at_view(11, 11), green_px);
    EXPECT_EQ(at_view(31, 11), black_px);
}

TEST_F(CanvasPixels, LayerRepeatsWithoutGapsAcrossTheWholeView) {
    LayerImage img;
    img.name = "stripe";
    img.width = 16;
    img.height = 8;
    img.paint = [](Pixmap& pm) { std::fill(pm.pixels.begin(), pm.pixels.end(), rgba(0, 255, 0)); };
    begin(300, 0);
    canvas->layer(img, -5, 10, white, 1);  // x far left of the view: copies still reach it
    EXPECT_EQ(lit_in_row(50 + 2 * 12, 0, 200), 200);
    EXPECT_EQ(lit_in_row(50 + 2 * 5, 0, 200), 0) << "above the row";
    EXPECT_EQ(lit_in_row(50 + 2 * 19, 0, 200), 0) << "below the row";
}

TEST_F(CanvasPixels, TextSitsOnItsAlignmentEdge) {
    const double w = canvas->text_width(Font::regular, "QUORVEX");
    EXPECT_GT(w, canvas->text_width(Font::regular, "QUO"));
    EXPECT_GT(canvas->text_width(Font::large, "QUORVEX"), w);
    EXPECT_GT(canvas->text_height(Font::regular), 0);

    const int row = 50 + 2 * 10 + 14;  // the middle of the capitals of text topped at view y 10
    begin();
    canvas->text(Font::regular, 90, 10, "QUORVEX", Align::right, white, 1);
    EXPECT_EQ(lit_in_row(row, 182, 200), 0) << "nothing right of the right edge";
    EXPECT_GT(lit_in_row(row, static_cast<int>(180 - 2 * w), 180), 10);
    EXPECT_EQ(lit_in_row(row, 0, static_cast<int>(180 - 2 * w) - 4), 0);

    begin();
    canvas->text(Font::regular, 10, 10, "QUORVEX", Align::left, white, 1);
    EXPECT_EQ(lit_in_row(row, 0, 18), 0) << "nothing left of the left edge";
    EXPECT_GT(lit_in_row(row, 20, static_cast<int>(20 + 2 * w)), 10);
}

// The software renderer draws from pictures made ahead; the direct path, SDL stretching and
// turning the texture itself, is the reference. Both must put the same colour in the same
// place, within the pixel SDL itself rounds positions by.
struct PathCase {
    double xscale, yscale, angle;
};

class PreparedPath : public CanvasPixels, public ::testing::WithParamInterface<PathCase> {
protected:
    struct Weight {
        double sum = 0, x = 0, y = 0;
        [[nodiscard]] double cx() const { return x / sum; }
        [[nodiscard]] double cy() const { return y / sum; }
    };
    // Where the red and the blue of the whole output lie, and how much of each there is.
    std::pair<Weight, Weight> drawn(SdlCanvas::ImagePath path, const SpriteInfo& s, const PathCase& c) {
        canvas->set_image_path(path);
        begin();
        canvas->sprite(s, 0, 50, 25, c.xscale, c.yscale, c.angle, white, 1);
        std::vector<std::uint8_t> px(200 * 200 * 4);
        EXPECT_EQ(SDL_RenderReadPixels(window->renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), 200 * 4), 0);
        Weight red_w, blue_w;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const std::uint8_t* p = &px[static_cast<std::size_t>((y * 200 + x) * 4)];
                red_w.sum += p[0], red_w.x += p[0] * (x + 0.5), red_w.y += p[0] * (y + 0.5);
                blue_w.sum += p[2], blue_w.x += p[2] * (x + 0.5), blue_w.y += p[2] * (y + 0.5);
            }
        return {red_w, blue_w};
    }
};

TEST_P(PreparedPath, LandsWhereTheDirectPathDraws) {
    // 12 x 6, left half red, right half blue, its origin off centre.
    SpriteInfo s;
    s.name = "halves";
    s.width = 12;
    s.height = 6;
    s.origin_x = 3;
    s.origin_y = 2;
    s.paint = [](Pixmap& pm, int) {
        for (int y = 0; y < pm.height; ++y)
            for (int x = 0; x < pm.width; ++x)
                pm.pixels[static_cast<std::size_t>(y * pm.width + x)] = x < 6 ? rgba(255, 0, 0) : rgba(0, 0, 255);
    };
    const PathCase& c = GetParam();
    const auto [red_direct, blue_direct] = drawn(SdlCanvas::ImagePath::direct, s, c);
    const auto [red_made, blue_made] = drawn(SdlCanvas::ImagePath::prepared, s, c);
    // Where each half must land: its centre, from the origin, scaled (twice more for the
    // window), turned counter-clockwise, from the origin's output pixel (100, 100).
    const double rad = c.angle * std::numbers::pi / 180;
    auto truth = [&](double hx, double hy) {
        const double dx = (hx - s.origin_x) * c.xscale * 2, dy = (hy - s.origin_y) * c.yscale * 2;
        return std::pair{100 + std::cos(rad) * dx + std::sin(rad) * dy, 100 - std::sin(rad) * dx + std::cos(rad) * dy};
    };
    const double full = 36 * std::fabs(c.xscale * c.yscale) * 4 * 255;  // each half, all lit
    const std::tuple<Weight, Weight, std::pair<double, double>> halves[] = {{red_direct, red_made, truth(3, 3)},
                                                                             {blue_direct, blue_made, truth(9, 3)}};
    for (const auto& [direct, made, at] : halves) {
        ASSERT_GT(direct.sum, 0);
        // SDL's own turning truncates positions (up to two pixels off once turned) and
        // thins a small shrunken image by up to a third: close, not exact.
        EXPECT_NEAR(made.sum / direct.sum, 1, 0.35);
        EXPECT_NEAR(made.cx(), direct.cx(), 2);
        EXPECT_NEAR(made.cy(), direct.cy(), 2);
        // The picture made ahead is held to the exact place.
        EXPECT_NEAR(made.sum / full, 1, 0.05);
        EXPECT_NEAR(made.cx(), at.first, 0.5);
        EXPECT_NEAR(made.cy(), at.second, 0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Transforms, PreparedPath,
                         ::testing::Values(PathCase{1, 1, 0}, PathCase{1.5, 1.5, 30}, PathCase{1, 1, 90},
                                           PathCase{-1, 1, 137}, PathCase{2, -1, 200}, PathCase{0.7, 0.7, 315},
                                           PathCase{1.3, 1.3, -45}));

TEST_F(CanvasPixels, PreparedPathTintsAndFadesLikeTheDirectPath) {
    SpriteInfo s;
    s.name = "white";
    s.width = 8;
    s.height = 8;
    s.paint = [](Pixmap& pm, int) { std::fill(pm.pixels.begin(), pm.pixels.end(), rgba(255, 255, 255)); };
    for (const double angle : {0.0, 20.0}) {
        Rgb seen[2];
        for (const auto path : {SdlCanvas::ImagePath::direct, SdlCanvas::ImagePath::prepared}) {
            canvas->set_image_path(path);
            begin();
            canvas->sprite(s, 0, 20, 20, 1, 1, angle, Color{255, 128, 0}, 0.5);
            seen[path == SdlCanvas::ImagePath::prepared] = at_view(24, 24);
        }
        EXPECT_NEAR(seen[1].r, seen[0].r, 4) << angle;
        EXPECT_NEAR(seen[1].g, seen[0].g, 4) << angle;
        EXPECT_EQ(seen[1].b, 0) << angle;
        EXPECT_NEAR(seen[0].r, 128, 4) << "half of the orange over black";
    }
}

TEST_F(CanvasPixels, SoftwareRendererTakesThePreparedPath) {
    EXPECT_EQ(canvas->image_path(), SdlCanvas::ImagePath::prepared);
}

// The fonts looked up together are the fonts looked up one by one, a pattern named twice
// giving the same file twice.
TEST(FontLookup, SeveralAtOnceFindWhatEachFindsAlone) {
    const char* patterns[] = {"DejaVu Sans", "DejaVu Sans:bold", "DejaVu Sans"};
    const std::vector<std::string> files = find_font_files(patterns);
    ASSERT_EQ(files.size(), 3u);
    for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(files[i], find_font_file(patterns[i])) << patterns[i];
    EXPECT_NE(files[0], files[1]);
    EXPECT_EQ(files[0], files[2]);
}

}  // namespace
}  // namespace quorvex
