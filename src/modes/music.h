#pragma once
// The two owners of the music channel: the menu's, which loads the mute flags and keeps the
// menu track going, and the arena's, which starts the mode's track and pauses it with the game.
#include "core/world.h"

namespace quorvex {

class menuaudiocontrol final : public Instance {
public:
    void create() override;
    void step() override;
};

// Needs the screen's run controller to exist already: that is how it knows the mode.
class gamemusiccontrol final : public Instance {
public:
    void create() override;
    void step() override;
};

// The menu track, looping, unless music is off or it already plays.
void keep_menu_music(World& w);

}  // namespace quorvex
