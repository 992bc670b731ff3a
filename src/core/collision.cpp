#include "core/collision.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/instance.h"

namespace quorvex {

namespace {

void bound(Shape& s) {
    if (s.kind == Shape::Kind::circle) {
        s.left = s.centre.x - s.radius;
        s.right = s.centre.x + s.radius;
        s.top = s.centre.y - s.radius;
        s.bottom = s.centre.y + s.radius;
        return;
    }
    s.left = s.top = std::numeric_limits<double>::max();
    s.right = s.bottom = std::numeric_limits<double>::lowest();
    for (const Vec2 p : s.points) {
        s.left = std::min(s.left, p.x);
        s.right = std::max(s.right, p.x);
        s.top = std::min(s.top, p.y);
        s.bottom = std::max(s.bottom, p.y);
    }
}

// Projects a polygon onto an axis.
void project(const std::vector<Vec2>& pts, Vec2 axis, double& lo, double& hi) {
    lo = std::numeric_limits<double>::max();
    hi = std::numeric_limits<double>::lowest();
    for (const Vec2 p : pts) {
        const double d = p.x * axis.x + p.y * axis.y;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
}

bool separated_on_edges(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Vec2 p = a[i];
        const Vec2 q = a[(i + 1) % a.size()];
        const Vec2 axis{q.y - p.y, p.x - q.x};
        double alo, ahi, blo, bhi;
        project(a, axis, alo, ahi);
        project(b, axis, blo, bhi);
        if (ahi < blo || bhi < alo) return true;
    }
    return false;
}

double segment_distance_sq(Vec2 p, Vec2 a, Vec2 b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = dx * dx + dy * dy;
    double t = len > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double cx = a.x + t * dx - p.x, cy = a.y + t * dy - p.y;
    return cx * cx + cy * cy;
}

bool polygon_contains(const std::vector<Vec2>& pts, Vec2 p) {
    // Convex: the point is on the same side of every edge.
    int sign = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Vec2 a = pts[i];
        const Vec2 b = pts[(i + 1) % pts.size()];
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (cross == 0) continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign == 0) sign = s;
        else if (s != sign) return false;
    }
    return true;
}

bool circle_polygon(const Shape& c, const Shape& poly) {
    if (polygon_contains(poly.points, c.centre)) return true;
    const double r2 = c.radius * c.radius;
    for (std::size_t i = 0; i < poly.points.size(); ++i) {
        if (segment_distance_sq(c.centre, poly.points[i], poly.points[(i + 1) % poly.points.size()]) <= r2)
            return true;
    }
    return false;
}

}  // namespace

Shape world_shape(const Instance& inst) {
    Shape s;
    const SpriteInfo* spr = inst.mask_index ? inst.mask_index : inst.sprite_index;
    if (!spr) return s;
    const double xs = inst.image_xscale.raw(), ys = inst.image_yscale.raw();
    const double a = inst.image_angle.raw() * std::numbers::pi / 180.0;
    const double ca = std::cos(a), sa = std::sin(a);
    const double px = inst.x.raw(), py = inst.y.raw();
    // Image pixels relative to the origin -> world, turning counter-clockwise on screen.
    auto place = [&](Vec2 p) {
        const double sx = p.x * xs, sy = p.y * ys;
        return Vec2{px + sx * ca + sy * sa, py - sx * sa + sy * ca};
    };
    const Mask& m = spr->mask;
    switch (m.shape) {
        case Mask::Shape::none: {
            // No mask given: the whole image rectangle.
            const double l = -spr->origin_x, t = -spr->origin_y;
            s.kind = Shape::Kind::polygon;
            s.points = {place({l, t}), place({l + spr->width, t}),
                        place({l + spr->width, t + spr->height}), place({l, t + spr->height})};
            break;
        }
        case Mask::Shape::circle:
            s.kind = Shape::Kind::circle;
            s.centre = {px, py};
            // A circle stays a circle: an uneven scale takes the larger of the two.
            s.radius = m.radius * std::max(std::fabs(xs), std::fabs(ys));
            break;
        case Mask::Shape::box:
            s.kind = Shape::Kind::polygon;
            s.points = {place({m.left, m.top}), place({m.right, m.top}), place({m.right, m.bottom}),
                        place({m.left, m.bottom})};
            break;
        case Mask::Shape::polygon:
            s.kind = Shape::Kind::polygon;
            s.points.reserve(m.points.size());
            for (const Vec2 p : m.points) s.points.push_back(place(p));
            break;
    }
    bound(s);
    return s;
}

bool overlaps(const Shape& a, const Shape& b) {
    if (a.kind == Shape::Kind::none || b.kind == Shape::Kind::none) return false;
    if (a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top) return false;
    if (a.kind == Shape::Kind::circle && b.kind == Shape::Kind::circle) {
        const double dx = a.centre.x - b.centre.x, dy = a.centre.y - b.centre.y;
        const double r = a.radius + b.radius;
        return dx * dx + dy * dy <= r * r;
    }
    if (a.kind == Shape::Kind::circle) return circle_polygon(a, b);
    if (b.kind == Shape::Kind::circle) return circle_polygon(b, a);
    return !separated_on_edges(a.points, b.points) && !separated_on_edges(b.points, a.points);
}

bool contains(const Shape& s, Vec2 p) {
    if (s.kind == Shape::Kind::none) return false;
    if (p.x < s.left || p.x > s.right || p.y < s.top || p.y > s.bottom) return false;
    if (s.kind == Shape::Kind::circle) {
        const double dx = p.x - s.centre.x, dy = p.y - s.centre.y;
        return dx * dx + dy * dy <= s.radius * s.radius;
    }
    return polygon_contains(s.points, p);
}

}  // namespace quorvex
