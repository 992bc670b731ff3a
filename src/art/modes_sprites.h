#pragma once
// The images of the Rush and Pacifism kinds.
#include "platform/sprite.h"

namespace quorvex::sprites {

// The Pacifism orb: a bright ring the ship flies through.
extern const SpriteInfo pacbomb;
// The Pacifism hazard. Frame 0: armed, a hot pinwheel; 1: spawning in, a hollow dashed ghost.
extern const SpriteInfo packiller;
// The orb pointer: an arrow out at 135 degrees from the origin, which sits on the ship.
extern const SpriteInfo nextpointer;
// One tile of a Pacifism wall: its origin and its face on the bottom edge, so that a tile
// turned by the wall's angle stands behind the face, outside the play area.
extern const SpriteInfo wall;

}  // namespace quorvex::sprites
