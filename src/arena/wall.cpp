#include "arena/wall.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "arena/player.h"
#include "core/exact_math.h"
#include "art/modes_sprites.h"

namespace quorvex {

namespace {

constexpr double deg = std::numbers::pi / 180.0;

// The gap between the ship's border lines and the walls' faces: the ship's nose reaches
// 15 pixels past its centre and it can overshoot a line by a frame's travel, so a hazard
// on the wall can still reach a ship pressed against the border.
constexpr double wall_gap = 16;

}  // namespace

void wall::create() {
    sprite_index = &sprites::wall;
    image_speed = 0;
    depth = 40;
    angle = point_direction(x, y, x2, y2);
    length = point_distance(x, y, x2, y2).raw();
    run_x = exact::cos(angle.raw() * deg);
    run_y = -exact::sin(angle.raw() * deg);
}

void wall::draw(Canvas& canvas) const {
    const double tile = sprites::wall.width;
    for (double along = 0; along < length; along += tile) {
        const double part = std::min(tile, length - along) / tile;
        canvas.sprite(sprites::wall, 0, x.raw() + run_x * along, y.raw() + run_y * along, part,
                      1, angle.raw(), white, 1);
    }
}

void build_pacifism_walls(World& w) {
    const Num cx = w.room_width / 2, cy = w.room_height / 2;
    const Num l = cx - player::border_x - wall_gap, r = cx + player::border_x + wall_gap;
    const Num t = cy - player::border_y - wall_gap, b = cy + player::border_y + wall_gap;
    w.create<wall>(l, t, r, t);
    w.create<wall>(r, t, r, b);
    w.create<wall>(r, b, l, b);
    w.create<wall>(l, b, l, t);
}

void bounce_off_walls(World& w, Instance& self, Num pace, Num radius) {
    const double r = radius.raw();
    // A corner turns a hazard off both of its walls in one frame; a few passes settle any
    // meeting of walls, slanted ones included.
    for (int pass = 0; pass < 4; ++pass) {
        const double d = Num(self.direction).raw() * deg;
        const double vx = exact::cos(d), vy = -exact::sin(d);
        bool turned = false;
        w.each<wall>([&](wall& wl) {
            if (turned) return;  // the new heading is tested against every wall afresh
            const double nx = -wl.run_y, ny = wl.run_x;  // the face's inward normal
            if (vx * nx + vy * ny > -1e-9) return;  // along or away from the face
            const double px = (self.x - wl.x).raw() + vx * pace.raw();
            const double py = (self.y - wl.y).raw() + vy * pace.raw();
            const double along = px * wl.run_x + py * wl.run_y;
            if (along < -r || along > wl.length + r) return;
            if (px * nx + py * ny >= r) return;  // stays clear of the face
            self.direction = 2 * wl.angle - self.direction;
            turned = true;
        });
        if (!turned) return;
    }
}

}  // namespace quorvex
