#pragma once
// Exact overlap tests between collision shapes placed in the world by an instance's
// position, scale and image angle.
#include <array>
#include <cstddef>

#include "platform/sprite.h"

namespace quorvex {

class Instance;

// A shape placed in the world. Polygons keep their corners inline: the collision phase
// builds hundreds of these a frame and must not touch the heap for them.
struct Shape {
    static constexpr std::size_t max_points = 12;
    enum class Kind : unsigned char { none, circle, polygon };
    // A corner without default values: the corners past `count` are never read, and making
    // a circle or a box must not first clear the room for twelve of them.
    struct Corner {
        double x, y;
        operator Vec2() const { return {x, y}; }  // NOLINT: reads as the point it is
    };
    // What every test reads first lies together, ahead of the corners.
    Kind kind = Kind::none;
    Vec2 centre;
    double radius = 0;
    std::size_t count = 0;
    double left = 0, top = 0, right = 0, bottom = 0;  // bounding box
    std::array<Corner, max_points> points;  // convex, world coordinates; the first `count` are set

    void add(Vec2 p) {
        if (count < max_points) points[count++] = {p.x, p.y};
    }
};

Shape world_shape(const Instance& inst);
// A box that surely holds the instance's shape, found without placing a corner: false when
// it cannot tell (then only the shape itself says where the instance reaches). An instance
// with no image has no shape and no box.
bool outer_box(const Instance& inst, double& left, double& top, double& right, double& bottom);
// The same, written into `s` (which may hold an older shape).
void place_shape(Shape& s, const Instance& inst);
// The same shape moved by (dx, dy).
void translate(Shape& s, double dx, double dy);
bool overlaps(const Shape& a, const Shape& b);
// The same; two circles (a swarm's every meeting) are told apart here, without a call.
inline bool overlaps_fast(const Shape& a, const Shape& b) {
    if (a.kind == Shape::Kind::circle && b.kind == Shape::Kind::circle) {
        // Both tests worked out and joined as bits: in a swarm either answer is as likely.
        const bool boxes = !(a.right < b.left) & !(b.right < a.left) & !(a.bottom < b.top) & !(b.bottom < a.top);
        const double dx = a.centre.x - b.centre.x, dy = a.centre.y - b.centre.y;
        const double r = a.radius + b.radius;
        return boxes & (dx * dx + dy * dy <= r * r);
    }
    return overlaps(a, b);
}
bool contains(const Shape& s, Vec2 p);

}  // namespace quorvex
