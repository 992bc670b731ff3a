/*
 * Turns text into glowing strokes: each character is looked up as a set of lines in a unit box,
 * which drawing scales to the cell size and places from left to right. Measuring and drawing share
 * the same advances and gaps, so a change to the spacing in one must be made in the other.
 */
#include "art/wordmark.h"

#include <vector>

namespace quorvex {

namespace {

// Points run from 0 to 1 across and down the letter's box. `closed` needs one entry for each
// stroke, since drawing reads both with the same index.
struct Glyph {
    double advance = 1;  // in cell widths
    std::vector<std::vector<Vec2>> strokes;
    std::vector<bool> closed;
};

constexpr double c = 0.2;  // the chamfer of the corners

Glyph glyph(char ch) {
    switch (ch) {
        case 'O': return {1, {{{c, 0}, {1 - c, 0}, {1, c}, {1, 1 - c}, {1 - c, 1}, {c, 1}, {0, 1 - c}, {0, c}}}, {true}};
        // The tail ends at 1.16, below the box: with a cell height of 64 it reaches about 10
        // pixels under the other letters.
        case 'Q': return {1, {{{c, 0}, {1 - c, 0}, {1, c}, {1, 1 - c}, {1 - c, 1}, {c, 1}, {0, 1 - c}, {0, c}},
                              {{0.58, 0.7}, {1.08, 1.16}}}, {true, false}};
        case 'U': return {1, {{{0, 0}, {0, 1 - c}, {c, 1}, {1 - c, 1}, {1, 1 - c}, {1, 0}}}, {false}};
        case 'R': return {1, {{{0, 1}, {0, 0}, {1 - c, 0}, {1, c}, {1, 0.36}, {1 - c, 0.54}, {0, 0.54}},
                              {{0.46, 0.54}, {1, 1}}}, {false, false}};
        case 'V': return {1, {{{0, 0}, {0.5, 1}, {1, 0}}}, {false}};
        case 'E': return {0.9, {{{1, 0}, {0, 0}, {0, 1}, {1, 1}}, {{0, 0.5}, {0.78, 0.5}}}, {false, false}};
        case 'X': return {1, {{{0, 0}, {1, 1}}, {{1, 0}, {0, 1}}}, {false, false}};
        case 'N': return {1, {{{0, 1}, {0, 0}, {1, 1}, {1, 0}}}, {false}};
        case 'W': return {1.3, {{{0, 0}, {0.25, 1}, {0.5, 0.42}, {0.75, 1}, {1, 0}}}, {false}};
        case 'H': return {1, {{{0, 0}, {0, 1}}, {{1, 0}, {1, 1}}, {{0, 0.5}, {1, 0.5}}}, {false, false, false}};
        case 'I': return {0.3, {{{0.5, 0}, {0.5, 1}}}, {false}};
        case 'G': return {1, {{{1, c}, {1 - c, 0}, {c, 0}, {0, c}, {0, 1 - c}, {c, 1}, {1 - c, 1}, {1, 1 - c}, {1, 0.52}, {0.55, 0.52}}}, {false}};
        case 'S': return {1, {{{1, 0.16}, {0.84, 0}, {0.16, 0}, {0, 0.16}, {0, 0.34}, {0.16, 0.5}, {0.84, 0.5},
                               {1, 0.66}, {1, 0.84}, {0.84, 1}, {0.16, 1}, {0, 0.84}}}, {false}};
        case 'C': return {1, {{{1, c}, {1 - c, 0}, {c, 0}, {0, c}, {0, 1 - c}, {c, 1}, {1 - c, 1}, {1, 1 - c}}}, {false}};
        // Any character without a case, lower-case letters included, also lands here and leaves a
        // blank.
        default: return {0.6, {}, {}};  // a space
    }
}

}  // namespace

double lettering_width(std::string_view text, const Lettering& s) {
    double w = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        w += glyph(text[i]).advance * s.cell_w;
        // Gaps stand only between characters: "HI" in the default style takes 48 + 14 + 14.4 =
        // 76.4.
        if (i + 1 < text.size()) w += s.gap;
    }
    return w;
}

void draw_lettering(Painter& p, std::string_view text, Vec2 at, const Lettering& s,
                    const std::function<Color(int)>& color, double alpha) {
    double x = at.x;
    int letter = 0;
    for (const char ch : text) {
        const Glyph g = glyph(ch);
        const double w = g.advance * s.cell_w;
        // Narrow letters keep their strokes in the middle of their own box.
        const double box = g.advance < 0.5 ? s.cell_w : w;
        const double shift = g.advance < 0.5 ? (w - box) / 2 : 0;
        for (std::size_t k = 0; k < g.strokes.size(); ++k) {
            std::vector<Vec2> pts;
            for (const Vec2 v : g.strokes[k]) pts.push_back({x + shift + v.x * box, at.y + v.y * s.cell_h});
            p.stroke(pts, g.closed[k], color(letter), s.width, s.glow, alpha);
        }
        x += w + s.gap;
        // Spaces use up no colour index, so a run of colours continues unbroken across words.
        if (ch != ' ') ++letter;
    }
}

}  // namespace quorvex
