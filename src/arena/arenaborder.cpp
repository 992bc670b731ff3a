#include "arena/arenaborder.h"

#include "arena/player.h"
#include "art/palette.h"

namespace quorvex {

void arenaborder::draw(Canvas& canvas) const {
    const double cx = world().room_width.raw() / 2, cy = world().room_height.raw() / 2;
    // The ship's nose reaches about 15 pixels past its centre, so the glow sits just outside.
    const double l = cx - player::border_x - 16, r = cx + player::border_x + 16;
    const double t = cy - player::border_y - 16, b = cy + player::border_y + 16;
    const Color c = palette::border;
    canvas.rect(l, t, r, b, palette::field, 0.35, false);
    for (const auto& [w, a] : {std::pair{9.0, 0.08}, {5.0, 0.16}, {2.0, 0.9}}) {
        canvas.line(l, t, r, t, c, a, w);
        canvas.line(r, t, r, b, c, a, w);
        canvas.line(r, b, l, b, c, a, w);
        canvas.line(l, b, l, t, c, a, w);
    }
}

}  // namespace quorvex
