#pragma once
// The window's icon: the game's icon made at 64 pixels from its SVG by the build, as PNG.
#include <span>

namespace quorvex {

[[nodiscard]] std::span<const unsigned char> window_icon_png();

}  // namespace quorvex
