#pragma once
// The pictures of the backgrounds and the menu: five layer images, the planet, the menu
// ship, the logo, the new-high-score flair, and the two paths the menu's
// decorations float along.
#include "core/path.h"
#include "platform/sprite.h"

namespace quorvex::sprites {

// Star layers, 256 x 256, seamless both ways: 0 the nearest (few, bright), 2 the farthest.
extern const SpriteInfo layer0;
extern const SpriteInfo layer1;
extern const SpriteInfo layer2;
// The nebula, 1024 x 600, seamless both ways; it is the only opaque layer.
extern const SpriteInfo layer3;
// The arena's floor grid, 256 wide and as tall as the arena.
extern const SpriteInfo layer4;

extern const SpriteInfo planet;
extern const SpriteInfo planetatmosphere;
// Frame 0: the chain-window look; 1: the normal look, as the ship's own image.
extern const SpriteInfo menuship;
// "QUORVEX", its position at the wordmark's top-left corner.
extern const SpriteInfo logo;
extern const SpriteInfo newhighscore;

}  // namespace quorvex::sprites

namespace quorvex {

extern const Path path_float;
extern const Path path_menuship;

}  // namespace quorvex
