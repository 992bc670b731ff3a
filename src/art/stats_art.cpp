#include <vector>

#include "art/paint.h"
#include "art/palette.h"
#include "art/stats_sprites.h"

namespace quorvex::sprites {

namespace {

constexpr int panel_w = 854, panel_h = 364;
constexpr Color edge{70, 120, 255};

// A plate with cut corners, in the shape of the game's other neon frames.
std::vector<Vec2> plate(double x0, double y0, double x1, double y1) {
    constexpr double cut = 12;
    return {{x0 + cut, y0}, {x1 - cut, y0}, {x1, y0 + cut}, {x1, y1 - cut},
            {x1 - cut, y1}, {x0 + cut, y1}, {x0, y1 - cut}, {x0, y0 + cut}};
}

void divider(Painter& p, double x0, double x1, double y) {
    p.stroke({{x0, y}, {x1, y}}, false, mix(edge, palette::field, 0.35), 1, 1.5, 0.6);
}

void paint_statspanel(Pixmap& pm, int) {
    Painter p(pm);
    // In image pixels; the image's top edge stands 24 pixels below the area's top. The
    // left plate holds the modes, the right one starts under the title at the play time.
    const auto left = plate(12, 2, 420, 362);
    const auto right = plate(434, 100, 842, 362);
    for (const auto& shape : {left, right}) {
        p.fill(shape, palette::field, 0.62);
        p.stroke(shape, true, edge, 1.6, 2.5, 0.85);
    }
    // Between Rush and Endless, and between Endless and Pacifism; on the right between
    // the play time and the totals, on the same line as the left's second.
    divider(p, 28, 404, 100);
    divider(p, 28, 404, 206);
    divider(p, 450, 826, 206);
}

}  // namespace

const SpriteInfo statspanel{"statspanel", 1, panel_w, panel_h, 0, 56, {}, paint_statspanel};

}  // namespace quorvex::sprites
