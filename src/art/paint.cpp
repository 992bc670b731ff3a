/*
 * Rasterises shapes from distances: strokes, fills and discs measure how far a pixel centre lies
 * from the shape and turn that into coverage over a one-pixel ramp, while halos fade with distance
 * from their centre. Paint gathers in a float buffer with premultiplied alpha, where blend lays
 * later calls over earlier ones. The pixmap is cleared at construction and gets the picture only
 * in finish, called directly or by the destructor, so anything drawn after finish is lost.
 */
#include "art/paint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvex {

namespace {

// Projects p onto the segment and clamps to its ends, which gives strokes round caps and joints.
// Here len is the squared length; when a equals b it is zero and the distance to a is used.
double segment_distance(Vec2 p, Vec2 a, Vec2 b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = dx * dx + dy * dy;
    double t = len > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// Signed distance to a convex polygon's boundary, negative inside.
double polygon_distance(Vec2 p, const std::vector<Vec2>& pts) {
    // Inside means the cross products of the edges share one sign, so either winding works but a
    // concave outline does not. Zero products, for points in line with an edge, are ignored.
    double d = 1e9;
    int sign = 0;
    bool inside = true;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
        d = std::min(d, segment_distance(p, a, b));
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        const int s = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
        if (s != 0) {
            if (sign == 0) sign = s;
            else if (s != sign) inside = false;
        }
    }
    return inside ? -d : d;
}

}  // namespace

// The target is held by reference: it must outlive the painter and keep its size, because finish
// indexes the buffer by the pixmap's pixel count.
Painter::Painter(Pixmap& target)
    : target_(target), rgba_(static_cast<std::size_t>(target.width * target.height) * 4, 0.0f) {
    target_.pixels.assign(static_cast<std::size_t>(target.width * target.height), 0u);
}

Painter::~Painter() { finish(); }

// Source-over compositing: alpha 0.5 laid over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. Pixels outside
// the image are dropped.
void Painter::blend(int px, int py, Color c, double a) {
    if (px < 0 || py < 0 || px >= target_.width || py >= target_.height || a <= 0) return;
    a = std::min(a, 1.0);
    float* d = &rgba_[static_cast<std::size_t>(py * target_.width + px) * 4];
    const float fa = static_cast<float>(a);
    const float keep = 1.0f - fa;
    d[0] = c.r / 255.0f * fa + d[0] * keep;
    d[1] = c.g / 255.0f * fa + d[1] * keep;
    d[2] = c.b / 255.0f * fa + d[2] * keep;
    d[3] = fa + d[3] * keep;
}

void Painter::stroke(const std::vector<Vec2>& pts, bool closed, Color color, double width,
                     double glow, double alpha) {
    // Also keeps pts.size() - 1 below from wrapping around on an empty list.
    if (pts.empty()) return;
    const double reach = width / 2 + glow + 1;
    double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
    for (const Vec2 p : pts) {
        l = std::min(l, p.x); r = std::max(r, p.x);
        t = std::min(t, p.y); b = std::max(b, p.y);
    }
    const int x0 = static_cast<int>(std::floor(l - reach)), x1 = static_cast<int>(std::ceil(r + reach));
    const int y0 = static_cast<int>(std::floor(t - reach)), y1 = static_cast<int>(std::ceil(b + reach));
    const Color core = mix(color, white, 0.55);
    const std::size_t segs = closed ? pts.size() : pts.size() - 1;
    for (int py = std::max(0, y0); py <= std::min(target_.height - 1, y1); ++py) {
        for (int px = std::max(0, x0); px <= std::min(target_.width - 1, x1); ++px) {
            const Vec2 p{px + 0.5, py + 0.5};
            // A single open point has no segments, so its own distance is used and it becomes a
            // round dot.
            double d = pts.size() == 1 ? std::hypot(p.x - pts[0].x, p.y - pts[0].y) : 1e9;
            // Taking the nearest segment blends a pixel once per layer, so translucent strokes
            // don't darken where segments meet.
            for (std::size_t i = 0; i < segs; ++i)
                d = std::min(d, segment_distance(p, pts[i], pts[(i + 1) % pts.size()]));
            const double edge = d - width / 2;
            // The glow goes down first, under the body, and skips pixels the body covers fully. It
            // has faded to about 6% of its peak at a distance of glow.
            if (glow > 0 && edge > -0.5) {
                const double g = std::exp(-(edge * edge) / (glow * glow * 0.35));
                blend(px, py, color, g * 0.55 * alpha);
            }
            // A pixel centre exactly on the edge gets half coverage; half a pixel further out it
            // gets none.
            const double cover = std::clamp(0.5 - edge, 0.0, 1.0);
            if (cover > 0) blend(px, py, color, cover * alpha);
            // The whitened core spans 0.22 of the width to each side of the line; strokes thinner
            // than 2 go without it.
            const double inner = std::clamp(0.5 - (d - width * 0.22), 0.0, 1.0);
            if (inner > 0 && width >= 2) blend(px, py, core, inner * alpha);
        }
    }
}

void Painter::fill(const std::vector<Vec2>& pts, Color color, double alpha) {
    if (pts.size() < 3) return;
    double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
    for (const Vec2 p : pts) {
        l = std::min(l, p.x); r = std::max(r, p.x);
        t = std::min(t, p.y); b = std::max(b, p.y);
    }
    for (int py = std::max(0, static_cast<int>(t) - 1); py <= std::min(target_.height - 1, static_cast<int>(b) + 1); ++py) {
        for (int px = std::max(0, static_cast<int>(l) - 1); px <= std::min(target_.width - 1, static_cast<int>(r) + 1); ++px) {
            const double d = polygon_distance({px + 0.5, py + 0.5}, pts);
            const double cover = std::clamp(0.5 - d, 0.0, 1.0);
            if (cover > 0) blend(px, py, color, cover * alpha);
        }
    }
}

void Painter::disc(Vec2 c, double radius, Color color, double alpha) {
    for (int py = std::max(0, static_cast<int>(c.y - radius) - 1); py <= std::min(target_.height - 1, static_cast<int>(c.y + radius) + 1); ++py) {
        for (int px = std::max(0, static_cast<int>(c.x - radius) - 1); px <= std::min(target_.width - 1, static_cast<int>(c.x + radius) + 1); ++px) {
            const double d = std::hypot(px + 0.5 - c.x, py + 0.5 - c.y) - radius;
            const double cover = std::clamp(0.5 - d, 0.0, 1.0);
            if (cover > 0) blend(px, py, color, cover * alpha);
        }
    }
}

void Painter::ring(Vec2 c, double radius, Color color, double width, double glow, double alpha) {
    // Small rings keep at least 24 sides to look round; a radius of 20 gives 30.
    const int sides = std::max(24, static_cast<int>(radius * 1.5));
    stroke(regular_polygon(c, radius, sides, 0), true, color, width, glow, alpha);
}

void Painter::halo(Vec2 c, double radius, Color color, double alpha) {
    for (int py = std::max(0, static_cast<int>(c.y - radius)); py <= std::min(target_.height - 1, static_cast<int>(c.y + radius)); ++py) {
        for (int px = std::max(0, static_cast<int>(c.x - radius)); px <= std::min(target_.width - 1, static_cast<int>(c.x + radius)); ++px) {
            const double d = std::hypot(px + 0.5 - c.x, py + 0.5 - c.y) / radius;
            // Quadratic falloff: halfway out, a quarter of alpha remains.
            if (d < 1) blend(px, py, color, (1 - d) * (1 - d) * alpha);
        }
    }
}

void Painter::finish() {
    if (finished_) return;
    finished_ = true;
    for (std::size_t i = 0; i < target_.pixels.size(); ++i) {
        const float* s = &rgba_[i * 4];
        const float a = std::clamp(s[3], 0.0f, 1.0f);
        // Undoes the premultiplication, with a guard for untouched pixels. Half-opaque white is
        // stored as 0.5, becomes 255 again and packs as 0xFFFFFF80, red in the top byte.
        auto channel = [a](float v) {
            return static_cast<std::uint32_t>(std::lround(std::clamp(a > 0 ? v / a : 0.0f, 0.0f, 1.0f) * 255));
        };
        target_.pixels[i] = (channel(s[0]) << 24) | (channel(s[1]) << 16) | (channel(s[2]) << 8) |
                            static_cast<std::uint32_t>(std::lround(a * 255));
    }
}

std::vector<Vec2> regular_polygon(Vec2 c, double radius, int sides, double rotation_degrees) {
    std::vector<Vec2> pts;
    for (int i = 0; i < sides; ++i) {
        const double a = (rotation_degrees + 360.0 * i / sides) * std::numbers::pi / 180.0;
        // Subtracting the sine turns angles anticlockwise on a y-down image; four sides at
        // rotation 0 make a diamond starting at its right corner.
        pts.push_back({c.x + radius * std::cos(a), c.y - radius * std::sin(a)});
    }
    return pts;
}

Color mix(Color a, Color b, double t) {
    auto m = [t](std::uint8_t x, std::uint8_t y) {
        // The difference is a signed int, so fading down works: 200 to 100 at 0.25 gives 175.
        return static_cast<std::uint8_t>(std::lround(x + (y - x) * std::clamp(t, 0.0, 1.0)));
    };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

Color hue_color(double hue) {
    // The double fmod wraps negative hues too: -64 becomes 192, then 4.5, which is halfway through
    // sector 4 and yields {128, 0, 255}.
    const double h = std::fmod(std::fmod(hue, 256.0) + 256.0, 256.0) / 256.0 * 6.0;
    const int sector = static_cast<int>(h);
    const double f = h - sector;
    const auto up = static_cast<std::uint8_t>(std::lround(255 * f));
    const auto down = static_cast<std::uint8_t>(std::lround(255 * (1 - f)));
    switch (sector % 6) {
        case 0: return {255, up, 0};
        case 1: return {down, 255, 0};
        case 2: return {0, 255, up};
        case 3: return {0, down, 255};
        case 4: return {up, 0, 255};
        default: return {255, 0, down};
    }
}

}  // namespace quorvex
