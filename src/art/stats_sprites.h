#pragma once
// The stats page's panel: two framed plates behind its columns, the three modes on the
// left, the play time and the lifetime totals on the right.
#include "platform/sprite.h"

namespace quorvex::sprites {

// 854 x 364; drawn at (0, 80) on the 854 x 480 front-end area, its origin puts the plates
// around the columns, which stand relative to the area's centre (427, 240).
extern const SpriteInfo statspanel;

}  // namespace quorvex::sprites
