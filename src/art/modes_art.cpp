#include <cmath>
#include <numbers>

#include "art/modes_sprites.h"
#include "art/paint.h"
#include "art/palette.h"

namespace quorvex::sprites {

namespace {

// The orb shares the pointer's colour so the arrow reads as "that way to the orb"; the
// Pacifism hazard is hot orange so it never passes for an Endless hazard or for a pickup.
constexpr Color orb_color{90, 255, 210};
constexpr Color pachazard_color{255, 122, 36};
constexpr Color pachazard_ghost{150, 164, 240};
constexpr Color wall_color{70, 120, 255};

constexpr double deg = std::numbers::pi / 180.0;

Vec2 polar(Vec2 c, double r, double degrees) {
    return {c.x + r * std::cos(degrees * deg), c.y - r * std::sin(degrees * deg)};
}

void paint_orb(Pixmap& pm, int /*frame*/) {
    Painter p(pm);
    const Vec2 c{20, 20};
    p.halo(c, 19, orb_color, 0.35);
    p.ring(c, 11, orb_color, 2.4, 4);
    p.ring(c, 5.5, mix(orb_color, palette::hot, 0.5), 1.2, 1.5, 0.8);
    p.disc(c, 2.2, palette::hot);
}

// Three hooked blades: it spins fast, and a pinwheel shows the spin where a round shape
// would hide it.
void paint_packiller(Pixmap& pm, int frame) {
    Painter p(pm);
    const Vec2 c{20, 20};
    if (frame == 0) {
        p.halo(c, 18, pachazard_color, 0.3);
        for (int k = 0; k < 3; ++k) {
            const double a = k * 120.0;
            p.stroke({polar(c, 3, a - 40), polar(c, 13, a), polar(c, 9, a + 45)}, false,
                     pachazard_color, 2.2, 3.5);
        }
        p.ring(c, 4, mix(pachazard_color, palette::hot, 0.5), 1.6, 2);
        p.disc(c, 1.8, palette::hot);
        return;
    }
    // Spawning in: a hollow, broken ring in a cold colour with no hot core, so it reads as
    // "coming, not yet here" while it is still easy to see.
    p.halo(c, 17, pachazard_ghost, 0.18);
    for (int k = 0; k < 6; ++k) {
        const double a = k * 60.0;
        p.stroke({polar(c, 12, a + 8), polar(c, 12, a + 30), polar(c, 12, a + 52)}, false,
                 pachazard_ghost, 2, 3);
    }
    p.disc(c, 2.2, pachazard_ghost, 0.8);
}

// 96 x 96 with the origin in the middle: the arrow stands 30 to 44 pixels out along 135
// degrees, clear of the ship's hull.
void paint_pointer(Pixmap& pm, int /*frame*/) {
    Painter p(pm);
    const Vec2 c{48, 48};
    const Vec2 tip = polar(c, 44, 135);
    const Vec2 back = polar(c, 32, 135);
    const Vec2 left = {back.x + 6 * std::cos(225 * deg), back.y - 6 * std::sin(225 * deg)};
    const Vec2 right = {back.x + 6 * std::cos(45 * deg), back.y - 6 * std::sin(45 * deg)};
    p.fill({tip, left, polar(c, 35, 135), right}, orb_color, 0.85);
    p.stroke({left, tip, right}, false, orb_color, 1.8, 2.5);
}

// A slab 32 long and 14 deep: the bright face on the bottom edge, hatching behind it.
void paint_wall(Pixmap& pm, int /*frame*/) {
    Painter p(pm);
    p.fill({{0, 0}, {32, 0}, {32, 14}, {0, 14}}, mix(palette::field, wall_color, 0.22));
    for (int k = -1; k < 3; ++k) {
        const double x0 = k * 16.0;
        p.stroke({{x0 + 2, 11}, {x0 + 14, 1}}, false, wall_color, 1.2, 1.5, 0.5);
    }
    p.stroke({{0, 12.5}, {32, 12.5}}, false, wall_color, 2.2, 2.5);
}

}  // namespace

const SpriteInfo pacbomb{"pacbomb", 1, 40, 40, 20, 20, Mask::circle(13), paint_orb};
const SpriteInfo packiller{"packiller", 2, 40, 40, 20, 20, Mask::circle(11), paint_packiller};
const SpriteInfo nextpointer{"nextpointer", 1, 96, 96, 48, 48, Mask{}, paint_pointer};
const SpriteInfo wall{"wall", 1, 32, 14, 0, 14, Mask{}, paint_wall};

}  // namespace quorvex::sprites
