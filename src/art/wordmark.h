#pragma once
// Neon lettering for pictures that carry words (the logo, the new-high-score flair): a
// few angular capitals drawn as glowing strokes, so the words glow like the sprites do.
#include <functional>
#include <string_view>

#include "art/paint.h"

namespace quorvex {

struct Lettering {
    double cell_w = 48;  // a full-width letter's box
    double cell_h = 64;
    double gap = 14;
    double width = 4;  // stroke
    double glow = 6;
};

// The width that `text` takes with this lettering.
double lettering_width(std::string_view text, const Lettering& style);
// Draws `text` with its top-left at `at`; `color(i)` colours the i-th letter.
void draw_lettering(Painter& p, std::string_view text, Vec2 at, const Lettering& style,
                    const std::function<Color(int)>& color, double alpha = 1);

}  // namespace quorvex
