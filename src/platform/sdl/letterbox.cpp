/*
 * Computes the scale and centring offsets that the header's conversions share.
 */
#include "platform/sdl/letterbox.h"

#include <algorithm>

namespace quorvex {

Letterbox Letterbox::fit(double view_w, double view_h, double out_w, double out_h) {
    Letterbox lb;
    // Scale stays 1 here, so to_view_x can still divide by it.
    if (view_w <= 0 || view_h <= 0 || out_w <= 0 || out_h <= 0) return lb;
    // 320x240 into 1920x1080 takes min(6, 4.5), leaving 240 at each side.
    lb.scale = std::min(out_w / view_w, out_h / view_h);
    lb.width = view_w * lb.scale;
    lb.height = view_h * lb.scale;
    lb.offset_x = (out_w - lb.width) / 2;
    lb.offset_y = (out_h - lb.height) / 2;
    return lb;
}

}  // namespace quorvex
