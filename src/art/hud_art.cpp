#include <vector>

#include "art/hud_sprites.h"
#include "art/paint.h"
#include "art/palette.h"

namespace quorvex::sprites {

namespace {

void paint_trail(Pixmap& pm, int /*frame*/) {
    Painter p(pm);
    const Vec2 c{8, 8};
    p.halo(c, 7.5, palette::hot, 0.45);
    p.stroke(regular_polygon(c, 3.2, 4, 0), true, palette::hot, 1.4, 1.5);
}

// The pickup's diamond with a spark in it: the multiplier is what pickups raise.
void paint_multipliericon(Pixmap& pm, int /*frame*/) {
    Painter p(pm);
    const Vec2 c{11, 11};
    p.halo(c, 10.5, palette::pickup, 0.25);
    p.stroke(regular_polygon(c, 7.5, 4, 0), true, palette::pickup, 2, 2.5);
    p.disc(c, 2, mix(palette::pickup, palette::hot, 0.6));
}

// Letters drawn as strokes in a unit box, y down, with chamfered corners like the hull.
using Glyph = std::vector<std::vector<Vec2>>;

const Glyph glyph_p{{{0, 1}, {0, 0}, {0.75, 0}, {1, 0.22}, {1, 0.36}, {0.75, 0.56}, {0, 0.56}}};
const Glyph glyph_a{{{0, 1}, {0, 0.3}, {0.3, 0}, {0.7, 0}, {1, 0.3}, {1, 1}},
                    {{0, 0.58}, {1, 0.58}}};
const Glyph glyph_u{{{0, 0}, {0, 0.72}, {0.28, 1}, {0.72, 1}, {1, 0.72}, {1, 0}}};
const Glyph glyph_s{{{1, 0.05}, {0.95, 0}, {0.22, 0}, {0, 0.2}, {0, 0.32}, {0.2, 0.5},
                     {0.8, 0.5}, {1, 0.68}, {1, 0.8}, {0.78, 1}, {0.05, 1}, {0, 0.95}}};
const Glyph glyph_e{{{1, 0}, {0, 0}, {0, 1}, {1, 1}}, {{0, 0.5}, {0.72, 0.5}}};
const Glyph glyph_d{{{0, 0}, {0.68, 0}, {1, 0.3}, {1, 0.7}, {0.68, 1}, {0, 1}, {0, 0}}};

constexpr int banner_w = 340;
constexpr int banner_h = 100;

void paint_pausebanner(Pixmap& pm, int /*frame*/) {
    Painter p(pm);
    const Color letters = palette::ship;
    const Color frame = palette::border;

    // Brackets at the four corners and a rule above and below, open at the middle so the
    // word seems to hang in its frame rather than sit in a box.
    const double l = 8, r = banner_w - 8, t = 8, b = banner_h - 8;
    p.stroke({{l + 26, t}, {l, t}, {l, t + 22}}, false, frame, 2, 4);
    p.stroke({{r - 26, t}, {r, t}, {r, t + 22}}, false, frame, 2, 4);
    p.stroke({{l + 26, b}, {l, b}, {l, b - 22}}, false, frame, 2, 4);
    p.stroke({{r - 26, b}, {r, b}, {r, b - 22}}, false, frame, 2, 4);
    p.stroke({{l + 40, t}, {banner_w / 2.0 - 30, t}}, false, frame, 1.2, 2, 0.6);
    p.stroke({{banner_w / 2.0 + 30, t}, {r - 40, t}}, false, frame, 1.2, 2, 0.6);
    p.stroke({{l + 40, b}, {banner_w / 2.0 - 30, b}}, false, frame, 1.2, 2, 0.6);
    p.stroke({{banner_w / 2.0 + 30, b}, {r - 40, b}}, false, frame, 1.2, 2, 0.6);

    const Glyph* word[] = {&glyph_p, &glyph_a, &glyph_u, &glyph_s, &glyph_e, &glyph_d};
    constexpr double w = 34, h = 44, gap = 14;
    constexpr double total = 6 * w + 5 * gap;
    const double x0 = (banner_w - total) / 2, y0 = (banner_h - h) / 2;
    p.halo({banner_w / 2.0, banner_h / 2.0}, 130, letters, 0.08);
    for (int i = 0; i < 6; ++i) {
        const double gx = x0 + i * (w + gap);
        for (const auto& line : *word[i]) {
            std::vector<Vec2> pts;
            for (Vec2 v : line) pts.push_back({gx + v.x * w, y0 + v.y * h});
            p.stroke(pts, false, letters, 3, 6);
        }
    }
}

}  // namespace

const SpriteInfo trail{"trail", 1, 16, 16, 8, 8, Mask::circle(3), paint_trail};
// The origin sits low in the image so that, placed where the HUD puts it, the icon stands
// level with the multiplier text beside it.
const SpriteInfo multipliericon{"multipliericon", 1, 22, 22, 11, 18, Mask::circle(8),
                                paint_multipliericon};
const SpriteInfo pausebanner{"pausebanner", 1, banner_w, banner_h, banner_w / 2.0,
                             banner_h / 2.0, Mask::box(-banner_w / 2.0, -banner_h / 2.0,
                                                       banner_w / 2.0, banner_h / 2.0),
                             paint_pausebanner};

}  // namespace quorvex::sprites
