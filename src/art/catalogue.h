#pragma once
// Every image the game draws, in the order a player first meets them: the menu's, then the
// arena's, then the rest. A renderer paints them ahead in this order, so that no frame
// waits on painting; an image missing here is still painted, only later, when first drawn.
#include <span>

#include "platform/sprite.h"

namespace quorvex {

[[nodiscard]] std::span<const SpriteInfo* const> sprites_in_order_of_need();

// The background layers, drawn as tiles edge to edge at their own size behind every
// screen: window-sized pictures once scaled, which a renderer may make ahead.
[[nodiscard]] std::span<const SpriteInfo* const> tiled_backgrounds();

}  // namespace quorvex
