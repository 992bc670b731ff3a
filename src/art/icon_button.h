#pragma once
// The icon buttons' common plate (64 x 40, origin at the top-left; a dim outline at rest,
// lit while pressed) with an icon painted on it in the colour the plate gives.
#include <string>

#include "art/paint.h"

namespace quorvex::sprites {

using IconPaint = void (*)(Painter&, Color);
SpriteInfo icon_button(std::string name, IconPaint draw_icon);

}  // namespace quorvex::sprites
