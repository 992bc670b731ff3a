/*
 * Paints the ship's image around the centre of a 48-pixel square, which is also the sprite's
 * origin. The frame number picks the picture: the first two differ only in colour, and the later
 * ones break the same outline into drifting edges.
 */
#include <cmath>
#include <numbers>

#include "art/paint.h"
#include "art/palette.h"
#include "art/sprites.h"

namespace quorvex::sprites {

namespace {

constexpr int ship_size = 48;
constexpr double mid = ship_size / 2.0;

// The hull, nose to the right: an arrowhead with a notched tail.
std::vector<Vec2> hull(double s, double dx = 0, double dy = 0) {
    return {{mid + 15 * s + dx, mid + dy},
            {mid - 11 * s + dx, mid - 11 * s + dy},
            {mid - 5 * s + dx, mid + dy},
            {mid - 11 * s + dx, mid + 11 * s + dy}};
}

void paint_ship(Pixmap& pm, int frame) {
    Painter p(pm);
    if (frame <= 1) {
        const Color c = frame == 0 ? palette::ship_chain : palette::ship;
        p.halo({mid, mid}, 20, c, 0.22);
        p.stroke(hull(1), true, c, 2.4, 4.5);
        p.disc({mid + 1, mid}, 2.2, mix(c, palette::hot, 0.7));
        return;
    }
    // Destruction: a flash, then the hull's four edges fly apart and fade.
    const double t = (frame - 2) / 4.0;  // 0 .. 1
    // The flash widens from 8 to 24 and is gone at t = 1, while the ring still has 0.18 of its
    // opacity then.
    p.halo({mid, mid}, 8 + 16 * t, palette::hot, 0.7 * (1 - t));
    p.ring({mid, mid}, 4 + 18 * t, palette::ship, 1.6, 3, 0.9 * (1 - t * 0.8));
    const auto h = hull(1);
    for (std::size_t i = 0; i < h.size(); ++i) {
        const Vec2 a = h[i], b = h[(i + 1) % h.size()];
        const Vec2 m{(a.x + b.x) / 2, (a.y + b.y) / 2};
        const double push = 10 * t;
        // The 0.001 keeps the divisions below defined if an edge's middle falls on the centre.
        const double len = std::hypot(m.x - mid, m.y - mid) + 0.001;
        const double ox = (m.x - mid) / len * push, oy = (m.y - mid) / len * push;
        // Each edge shrinks about its own middle, to half its length at t = 1.
        const double shrink = 1 - 0.5 * t;
        const Vec2 a2{m.x + (a.x - m.x) * shrink + ox, m.y + (a.y - m.y) * shrink + oy};
        const Vec2 b2{m.x + (b.x - m.x) * shrink + ox, m.y + (b.y - m.y) * shrink + oy};
        p.stroke({a2, b2}, false, palette::ship, 2, 3, 1 - 0.75 * t);
    }
}

}  // namespace

// The mask repeats the hull's offsets without the tail notch, so a change to the hull's shape
// needs one here too.
const SpriteInfo player{"player", 7, ship_size, ship_size, mid, mid,
                        Mask::polygon({{15, 0}, {-11, -11}, {-11, 11}}), paint_ship};

}  // namespace quorvex::sprites
