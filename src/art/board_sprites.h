#pragma once
// The buttons of the leaderboards page and of the Game Center screen (icon buttons,
// 64 x 40, origin at the top-left).
#include "platform/sprite.h"

namespace quorvex::sprites {

extern const SpriteInfo button_setname;
extern const SpriteInfo button_board_rush;
extern const SpriteInfo button_board_endless;
extern const SpriteInfo button_board_pacifism;
extern const SpriteInfo button_gcscores;
extern const SpriteInfo button_gclogout;

}  // namespace quorvex::sprites
