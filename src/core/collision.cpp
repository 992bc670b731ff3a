/*
 * Turns an instance's mask into a circle or convex polygon in world coordinates and tests such
 * shapes against each other or against a point. Placing scales, turns and moves the mask, then
 * wraps the result in a bounding box; the queries read that box first and go on to the exact
 * geometry when it does not rule a meeting out. Polygon pairs are settled by separating axes,
 * circles by squared distances. Shapes that just touch count as meeting.
 */
#include "core/collision.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/exact_math.h"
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
    // The box starts inside out, so the first corner sets all four sides. With no corners it stays
    // so and fails the box tests in overlaps and contains, which keeps an empty polygon away from
    // polygon_contains, where a loop over no edges would answer true.
    s.left = s.top = std::numeric_limits<double>::max();
    s.right = s.bottom = std::numeric_limits<double>::lowest();
    for (std::size_t i = 0; i < s.count; ++i) {
        const Vec2 p = s.points[i];
        s.left = std::min(s.left, p.x);
        s.right = std::max(s.right, p.x);
        s.top = std::min(s.top, p.y);
        s.bottom = std::max(s.bottom, p.y);
    }
}

// Projects a polygon onto an axis.
void project(const Shape& s, Vec2 axis, double& lo, double& hi) {
    lo = std::numeric_limits<double>::max();
    hi = std::numeric_limits<double>::lowest();
    for (std::size_t i = 0; i < s.count; ++i) {
        const Vec2 p = s.points[i];
        const double d = p.x * axis.x + p.y * axis.y;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
}

// Looks for a gap between the two projections along the normals of a's edges. True settles the
// matter, but false rules out a's normals alone, so overlaps asks both ways round.
bool separated_on_edges(const Shape& a, const Shape& b) {
    for (std::size_t i = 0; i < a.count; ++i) {
        const Vec2 p = a.points[i];
        const Vec2 q = a.points[(i + 1) % a.count];
        // The normal keeps the edge's length: (0,0) to (4,0) gives (0,-4). Both projections are
        // stretched alike, so comparing them needs no square root.
        const Vec2 axis{q.y - p.y, p.x - q.x};
        double alo, ahi, blo, bhi;
        project(a, axis, alo, ahi);
        project(b, axis, blo, bhi);
        if (ahi < blo || bhi < alo) return true;
    }
    return false;
}

// Squared distance from p to the nearest point of the segment ab. For p (5,3) and a segment from
// (0,0) to (4,0), t comes to 1.25, is clamped to 1, and the answer is 10. A segment of no length
// is measured from a.
double segment_distance_sq(Vec2 p, Vec2 a, Vec2 b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = dx * dx + dy * dy;
    double t = len > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double cx = a.x + t * dx - p.x, cy = a.y + t * dy - p.y;
    return cx * cx + cy * cy;
}

// Takes corners in either winding, since a negative scale on one axis reverses their order. A
// point on an edge's line has no side there and is left to the other edges, so the border counts
// as inside.
bool polygon_contains(const Shape& s, Vec2 p) {
    // Convex: the point is on the same side of every edge.
    int sign = 0;
    for (std::size_t i = 0; i < s.count; ++i) {
        const Vec2 a = s.points[i];
        const Vec2 b = s.points[(i + 1) % s.count];
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (cross == 0) continue;
        const int side = cross > 0 ? 1 : -1;
        if (sign == 0) sign = side;
        else if (side != sign) return false;
    }
    return true;
}

// The centre test is needed for a small circle deep inside a large polygon, which reaches none of
// its edges.
bool circle_polygon(const Shape& c, const Shape& poly) {
    if (polygon_contains(poly, c.centre)) return true;
    const double r2 = c.radius * c.radius;
    for (std::size_t i = 0; i < poly.count; ++i) {
        if (segment_distance_sq(c.centre, poly.points[i], poly.points[(i + 1) % poly.count]) <= r2)
            return true;
    }
    return false;
}

}  // namespace

Shape world_shape(const Instance& inst) {
    Shape s;
    place_shape(s, inst);
    return s;
}

void place_shape(Shape& s, const Instance& inst) {
    // Reset before the early return below, so a reused shape does not keep its old figure when the
    // instance has no image.
    s.kind = Shape::Kind::none;
    s.centre = {};
    s.radius = 0;
    s.count = 0;
    s.left = s.top = s.right = s.bottom = 0;
    const SpriteInfo* spr = inst.mask_index ? inst.mask_index : inst.sprite_index;
    if (!spr) return;
    const double xs = inst.image_xscale.raw(), ys = inst.image_yscale.raw();
    const Mask& m = spr->mask;
    // A circle does not turn, and most images stand unturned: spare them the trigonometry.
    double ca = 1, sa = 0;
    if (m.shape != Mask::Shape::circle && inst.image_angle.raw() != 0) {
        // The same angle is asked for over and over (every pickup measures its gap to the
        // ship): the last one's cosine and sine are kept.
        thread_local double last = 0, last_cos = 1, last_sin = 0;
        // The starting values belong to angle zero, so the kept pair is right even before the
        // first miss.
        if (inst.image_angle.raw() != last) {
            last = inst.image_angle.raw();
            const double a = last * std::numbers::pi / 180.0;
            last_cos = exact::cos(a);
            last_sin = exact::sin(a);
        }
        ca = last_cos;
        sa = last_sin;
    }
    const double px = inst.x.raw(), py = inst.y.raw();
    // Image pixels relative to the origin -> world, turning counter-clockwise on screen.
    auto place = [&](Vec2 p) {
        // Scaling comes before turning, so it stretches along the image's own axes. At 90 degrees
        // the cosine is 0 and the sine 1: a scaled offset of (10,0) lands at (px, py - 10),
        // upwards on screen.
        const double sx = p.x * xs, sy = p.y * ys;
        return Vec2{px + sx * ca + sy * sa, py - sx * sa + sy * ca};
    };
    switch (m.shape) {
        case Mask::Shape::none: {
            // No mask given: the whole image rectangle.
            const double l = -spr->origin_x, t = -spr->origin_y;
            s.kind = Shape::Kind::polygon;
            for (const Vec2 p : {Vec2{l, t}, Vec2{l + spr->width, t}, Vec2{l + spr->width, t + spr->height},
                                 Vec2{l, t + spr->height}})
                s.add(place(p));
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
            for (const Vec2 p : {Vec2{m.left, m.top}, Vec2{m.right, m.top}, Vec2{m.right, m.bottom},
                                 Vec2{m.left, m.bottom}})
                s.add(place(p));
            break;
        case Mask::Shape::polygon:
            s.kind = Shape::Kind::polygon;
            for (const Vec2 p : m.points) s.add(place(p));
            break;
    }
    bound(s);
}

// The outputs are written only when the answer is true. The mask choice and the cases mirror
// place_shape: if a shape could reach further there than here, the sweep would skip real meetings.
bool outer_box(const Instance& inst, double& left, double& top, double& right, double& bottom) {
    const SpriteInfo* spr = inst.mask_index ? inst.mask_index : inst.sprite_index;
    if (!spr) return false;
    const double xs = std::fabs(inst.image_xscale.raw()), ys = std::fabs(inst.image_yscale.raw());
    const Mask& m = spr->mask;
    // However the image turns, a corner (x, y) lands within |x| xs + |y| ys of the origin
    // on either axis; a circle within its scaled radius.
    double reach = 0;
    switch (m.shape) {
        case Mask::Shape::none: {
            const double l = -spr->origin_x, t = -spr->origin_y;
            reach = std::max(std::fabs(l), std::fabs(l + spr->width)) * xs +
                    std::max(std::fabs(t), std::fabs(t + spr->height)) * ys;
            break;
        }
        case Mask::Shape::circle:
            reach = m.radius * std::max(xs, ys);
            break;
        case Mask::Shape::box:
            // A box from (-8,-4) to (8,4) at scale 2 gives 16 + 8 = 24, while its farthest corner
            // is about 17.9 away: loose, but the angle is not needed.
            reach = std::max(std::fabs(m.left), std::fabs(m.right)) * xs +
                    std::max(std::fabs(m.top), std::fabs(m.bottom)) * ys;
            break;
        case Mask::Shape::polygon: {
            if (m.points.empty()) return false;
            double far_x = 0, far_y = 0;
            for (const Vec2 p : m.points) {
                far_x = std::max(far_x, std::fabs(p.x));
                far_y = std::max(far_y, std::fabs(p.y));
            }
            reach = far_x * xs + far_y * ys;
            break;
        }
    }
    const double px = inst.x.raw(), py = inst.y.raw();
    // Wider than the rounding of any corner's placing, by far.
    reach = reach * (1 + 1e-9) + 1e-9 * (1 + std::fabs(px) + std::fabs(py));
    left = px - reach;
    right = px + reach;
    top = py - reach;
    bottom = py + reach;
    return true;
}

// Right only for a pure move; a new scale, angle or mask needs place_shape.
void translate(Shape& s, double dx, double dy) {
    s.centre.x += dx;
    s.centre.y += dy;
    for (std::size_t i = 0; i < s.count; ++i) {
        s.points[i].x += dx;
        s.points[i].y += dy;
    }
    s.left += dx;
    s.right += dx;
    s.top += dy;
    s.bottom += dy;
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
    return !separated_on_edges(a, b) && !separated_on_edges(b, a);
}

bool contains(const Shape& s, Vec2 p) {
    if (s.kind == Shape::Kind::none) return false;
    if (p.x < s.left || p.x > s.right || p.y < s.top || p.y > s.bottom) return false;
    if (s.kind == Shape::Kind::circle) {
        const double dx = p.x - s.centre.x, dy = p.y - s.centre.y;
        return dx * dx + dy * dy <= s.radius * s.radius;
    }
    return polygon_contains(s, p);
}

}  // namespace quorvex
