#pragma once
// Exact overlap tests between collision shapes placed in the world by an instance's
// position, scale and image angle.
#include <vector>

#include "core/sprite.h"

namespace quorvex {

class Instance;

struct Shape {
    enum class Kind : unsigned char { none, circle, polygon };
    Kind kind = Kind::none;
    Vec2 centre;
    double radius = 0;
    std::vector<Vec2> points;  // convex, world coordinates
    double left = 0, top = 0, right = 0, bottom = 0;  // bounding box
};

Shape world_shape(const Instance& inst);
bool overlaps(const Shape& a, const Shape& b);
bool contains(const Shape& s, Vec2 p);

}  // namespace quorvex
