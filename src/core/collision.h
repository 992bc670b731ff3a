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
    Kind kind = Kind::none;
    Vec2 centre;
    double radius = 0;
    std::array<Vec2, max_points> points{};  // convex, world coordinates
    std::size_t count = 0;
    double left = 0, top = 0, right = 0, bottom = 0;  // bounding box

    void add(Vec2 p) {
        if (count < max_points) points[count++] = p;
    }
};

Shape world_shape(const Instance& inst);
// The same shape moved by (dx, dy).
void translate(Shape& s, double dx, double dy);
bool overlaps(const Shape& a, const Shape& b);
bool contains(const Shape& s, Vec2 p);

}  // namespace quorvex
