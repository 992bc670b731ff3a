#pragma once
// The ship's images. Each family of kinds keeps its images in a header of
// its own in this folder.
#include "platform/sprite.h"

namespace quorvex::sprites {

// Frame 0: the chain-window look; 1: the normal look; 2 to 6: the destruction.
extern const SpriteInfo player;

}  // namespace quorvex::sprites
