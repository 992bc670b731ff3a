#pragma once
// The images of the arena's hazards, bombs, blasts, pickups, touch pad and in-game menu
// button, and the bomb's drift path.
#include "core/path.h"
#include "platform/sprite.h"

namespace quorvex::sprites {

// Frame 0: armed; 1: spawning in; 2 and later: the death burst.
extern const SpriteInfo killer;
// The burst of a hazard caught by a blast while it was still spawning in.
extern const SpriteInfo killer_yellow;
extern const SpriteInfo bomb;
// One pass of this animation is the blast's whole life; its mask at scale 5 or 8 is its reach.
extern const SpriteInfo bombexplode;
extern const SpriteInfo multiplier;
extern const SpriteInfo backpad;
extern const SpriteInfo toppad;
// Frame 0: normal; 1: pressed. Origin at its top-left corner.
extern const SpriteInfo menuingame;

}  // namespace quorvex::sprites

namespace quorvex {

// The slow loop a bomb drifts along, relative to where it was released.
extern const Path path_bomb;

}  // namespace quorvex
