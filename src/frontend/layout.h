#pragma once
// The front end's shared placements: where titles, controller hints and button labels
// stand, relative to whatever view the window settings produce.
#include <string_view>

#include "core/world.h"

namespace quorvex {

inline constexpr double bottom_row_rise = 85;  // bottom-row buttons stand this far above the view's bottom

// Where the floating logo of the menu and of the quit confirmation floats around. The
// question "Really quit?" hangs 32 pixels above the quit screen's logo.
inline constexpr double menu_logo_x = 76, menu_logo_y = 64;
inline constexpr double quit_logo_x = 236, quit_logo_y = 200;

inline void draw_title(World& w, Canvas& c, std::string_view title) {
    c.text(Font::large, w.view.x + w.view.w - 24, w.view.y + 16, title, Align::right, white, 1);
}

inline void draw_hint(World& w, Canvas& c, std::string_view hint) {
    c.text(Font::regular, w.view.x + w.view.w - 24, w.view.y + w.view.h - 48, hint, Align::right,
           white, 1);
}

inline void draw_label(Canvas& c, const Instance& button, std::string_view label) {
    c.text(Font::regular, button.x.raw() + 72, button.y.raw() + 8, label, Align::left, white, 1);
}

}  // namespace quorvex
