#include <cmath>

#include "art/background_sprites.h"
#include "art/paint.h"
#include "art/palette.h"
#include "art/wordmark.h"

namespace quorvex {

namespace {

constexpr int flair_w = 292, flair_h = 76;
const Lettering flair_letters{14, 20, 4, 2.4, 3.5};

// A sparkle: a four-point star of two crossed strokes over a bright core.
void sparkle(Painter& p, Vec2 c, double r, Color col) {
    p.halo(c, r * 1.3, col, 0.5);
    p.stroke({{c.x - r, c.y}, {c.x + r, c.y}}, false, col, 1.2, 2.5);
    p.stroke({{c.x, c.y - r * 0.7}, {c.x, c.y + r * 0.7}}, false, col, 1.2, 2.5);
    p.disc(c, 1.8, palette::hot);
}

// A gold banner with the words in white-hot neon and sparks at both ends.
void paint_newhighscore(Pixmap& pm, int) {
    Painter p(pm);
    const double cx = flair_w / 2.0, cy = flair_h / 2.0;
    const double hw = 124, hh = 22, ch = 14;
    const std::vector<Vec2> frame{{cx - hw, cy - hh}, {cx + hw, cy - hh}, {cx + hw + ch, cy},
                                  {cx + hw, cy + hh}, {cx - hw, cy + hh}, {cx - hw - ch, cy}};
    p.fill(frame, mix(palette::field, palette::ship_chain, 0.12), 0.85);
    p.stroke(frame, true, palette::ship_chain, 2.6, 5);
    const double w = lettering_width("NEW HIGH SCORE", flair_letters);
    draw_lettering(p, "NEW HIGH SCORE", {cx - w / 2, cy - flair_letters.cell_h / 2}, flair_letters,
                   [](int) { return mix(palette::ship_chain, palette::hot, 0.55); });
    sparkle(p, {cx - hw - ch - 4, cy}, 9, palette::ship_chain);
    sparkle(p, {cx + hw + ch + 4, cy}, 9, palette::ship_chain);
}

}  // namespace

namespace sprites {

const SpriteInfo newhighscore{"newhighscore", 1, flair_w, flair_h, flair_w / 2.0, flair_h / 2.0, {},
                              paint_newhighscore};

}  // namespace sprites

}  // namespace quorvex
