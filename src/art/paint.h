#pragma once
// A small painter for the game's neon vector look: strokes with a soft glow, filled
// polygons and discs, all anti-aliased, painted once at start-up into a Pixmap.
#include <vector>

#include "platform/sprite.h"
#include "platform/canvas.h"

namespace quorvex {

class Painter {
public:
    // Coordinates are image pixels; (0, 0) is the top-left pixel's corner.
    explicit Painter(Pixmap& target);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // A line with a bright core and a coloured halo `glow` pixels wide around it.
    void stroke(const std::vector<Vec2>& points, bool closed, Color color, double width,
                double glow = 0, double alpha = 1);
    void fill(const std::vector<Vec2>& convex_points, Color color, double alpha = 1);
    void disc(Vec2 centre, double radius, Color color, double alpha = 1);
    void ring(Vec2 centre, double radius, Color color, double width, double glow = 0,
              double alpha = 1);
    // A soft round light, brightest at the centre, gone at `radius`.
    void halo(Vec2 centre, double radius, Color color, double alpha = 1);
    // Writes the painting into the pixmap (done by the destructor too).
    void finish();

private:
    void blend(int px, int py, Color c, double a);
    Pixmap& target_;
    std::vector<float> rgba_;  // premultiplied
    bool finished_ = false;
};

// Helpers for shapes.
std::vector<Vec2> regular_polygon(Vec2 centre, double radius, int sides, double rotation_degrees);
Color mix(Color a, Color b, double t);
// Hue 0..255 around the colour wheel at full saturation.
Color hue_color(double hue);

}  // namespace quorvex
