#pragma once
// A sprite frame made ahead as it lands on screen: scaled to its final size in output
// pixels, mirrored and turned. SDL's software renderer stretches and turns every copy
// anew, through temporary surfaces; a picture already the right shape only needs copying.
#include "platform/sprite.h"
#include "platform/canvas.h"

namespace quorvex {

struct TurnedImage {
    Pixmap pixels;        // RGBA8888, straight alpha, like every Pixmap
    double anchor_x = 0;  // where the sprite's origin falls, in pixels from the top-left
    double anchor_y = 0;
    bool opaque = false;  // every pixel is solid: it can be copied without blending
};

// The image scaled by (sx, sy) (negative mirrors it around its origin) and turned `angle`
// degrees counter-clockwise around its origin, sampled bilinearly. Only the part of the
// source that holds anything is turned, so the result is as small as it can be.
[[nodiscard]] TurnedImage turn_image(const Pixmap& source, double origin_x, double origin_y, double sx,
                                     double sy, double angle);

// The same image stretched to exactly w x h pixels, unturned, its origin where the
// stretch puts it: tiles stretched this way meet edge to edge.
[[nodiscard]] TurnedImage stretch_image(const Pixmap& source, double origin_x, double origin_y, int w, int h,
                                        bool mirror_x, bool mirror_y);

// Tints and fades the picture itself: SDL's software blitters copy a tinted or faded
// picture about four times slower than a plain one.
void bake(TurnedImage& image, Color tint, double alpha);

}  // namespace quorvex
