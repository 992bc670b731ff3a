#pragma once
// The view drawn as large as it fits into the window, keeping its shape: black bars fill
// the rest. The same mapping turns a mouse or touch position back into view pixels, so a
// click lands where the player sees the button whatever the window's size.

namespace quorvex {

struct Letterbox {
    double scale = 1;     // output pixels per view pixel
    double offset_x = 0;  // top-left of the picture in output pixels
    double offset_y = 0;
    double width = 0;     // size of the picture in output pixels
    double height = 0;

    [[nodiscard]] static Letterbox fit(double view_w, double view_h, double out_w, double out_h);

    [[nodiscard]] double to_view_x(double out_x) const { return (out_x - offset_x) / scale; }
    [[nodiscard]] double to_view_y(double out_y) const { return (out_y - offset_y) / scale; }
    [[nodiscard]] double to_out_x(double view_x) const { return offset_x + view_x * scale; }
    [[nodiscard]] double to_out_y(double view_y) const { return offset_y + view_y * scale; }
};

}  // namespace quorvex
