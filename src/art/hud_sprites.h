#pragma once
// The images of the trails and the HUD.
#include "platform/sprite.h"

namespace quorvex::sprites {

// A white spark; the trail tints it with the cycling colour.
extern const SpriteInfo trail;
// Beside the multiplier in the HUD's top-left corner.
extern const SpriteInfo multipliericon;
// "PAUSED" in neon, over the dimmed arena.
extern const SpriteInfo pausebanner;

}  // namespace quorvex::sprites
