#pragma once
// Images the game draws, made by code at start-up. The same record serves the renderer
// (which asks `paint` for pixels once and caches them) and the headless world (which needs
// only frame counts, origins and collision masks).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvex {

struct Pixmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // RGBA8888, row by row, straight (not premultiplied) alpha
};

struct Vec2 {
    double x = 0, y = 0;
};

// A collision mask in image pixels relative to the sprite's origin, before scale and angle.
struct Mask {
    enum class Shape : std::uint8_t { none, circle, box, polygon };
    Shape shape = Shape::none;
    double radius = 0;                        // circle, centred on the origin
    double left = 0, top = 0, right = 0, bottom = 0;  // box
    std::vector<Vec2> points;                 // convex polygon, either winding, at most 12 corners

    static Mask circle(double r) { Mask m; m.shape = Shape::circle; m.radius = r; return m; }
    static Mask box(double l, double t, double r, double b) {
        Mask m; m.shape = Shape::box; m.left = l; m.top = t; m.right = r; m.bottom = b; return m;
    }
    static Mask polygon(std::vector<Vec2> pts) {
        Mask m; m.shape = Shape::polygon; m.points = std::move(pts); return m;
    }
};

struct SpriteInfo {
    std::string name;
    int frames = 1;
    int width = 1;
    int height = 1;
    double origin_x = 0;
    double origin_y = 0;
    Mask mask;
    // Paints one frame into a pixmap of width x height.
    std::function<void(Pixmap&, int frame)> paint;
};

// A background layer: repeated side by side, so its left and right edges must meet.
struct LayerImage {
    std::string name;
    int width = 256;
    int height = 256;
    std::function<void(Pixmap&)> paint;
};

}  // namespace quorvex
