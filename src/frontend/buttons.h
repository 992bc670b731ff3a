#pragma once
// The front end's touch buttons: the back button, the main menu's ways into the other
// screens, the mute buttons and the next-page buttons of help and credits.
#include "art/frontend_sprites.h"
#include "frontend/touchbutton.h"
#include "shared/mode_table.h"

namespace quorvex {

// Music off stops it at once; music on starts the menu track from its beginning. Shared by
// the music button and the main menu's music entry, so both act alike.
void toggle_music(World& w);
void toggle_sound(World& w);

// The back button: after a replay's result it returns to the Theatre, otherwise to the menu.
class menu final : public TouchButton {
public:
    menu() : TouchButton(sprites::button_back, Placement::bottom) {}

private:
    void action() override;
};

class playrush final : public TouchButton {
public:
    playrush() : TouchButton(sprites::row_large, Placement::view) {}

private:
    void action() override { world().goto_screen(mode_info(Mode::rush).arena); }
};

class playendless final : public TouchButton {
public:
    playendless() : TouchButton(sprites::row_large, Placement::view) {}

private:
    void action() override { world().goto_screen(mode_info(Mode::endless).arena); }
};

class playpac final : public TouchButton {
public:
    playpac() : TouchButton(sprites::row_large, Placement::view) {}

private:
    void action() override { world().goto_screen(mode_info(Mode::pacifism).arena); }
};

class openstats final : public TouchButton {
public:
    openstats() : TouchButton(sprites::row_regular, Placement::view) {}

private:
    void action() override { world().goto_screen(Screen::stats); }
};

class musicmute final : public TouchButton {
public:
    musicmute() : TouchButton(sprites::music_on, Placement::view) {}
    void step() override { sprite_index = app().musicmute.on() ? &sprites::music_off : &sprites::music_on; }

private:
    void action() override { toggle_music(world()); }
};

class soundmute final : public TouchButton {
public:
    soundmute() : TouchButton(sprites::sound_on, Placement::view) {}
    void step() override { sprite_index = app().soundmute.on() ? &sprites::sound_off : &sprites::sound_on; }

private:
    void action() override { toggle_sound(world()); }
};

// Quits at once. Phones and the store app end the program their own way, so it leaves them.
class menuexit final : public TouchButton {
public:
    menuexit() : TouchButton(sprites::button_exit, Placement::bottom) {}
    void begin_step() override;

private:
    void action() override { world().system().quit(); }
};

class creditsbutton final : public TouchButton {
public:
    creditsbutton() : TouchButton(sprites::button_credits, Placement::bottom) {}

private:
    void action() override { world().goto_screen(Screen::credits); }
};

class replaysbuttonmenu final : public TouchButton {
public:
    replaysbuttonmenu() : TouchButton(sprites::button_theatre, Placement::bottom) {}

private:
    void action() override { world().goto_screen(Screen::replays); }
};

class helpbutton final : public TouchButton {
public:
    helpbutton() : TouchButton(sprites::button_help, Placement::bottom) {}

private:
    void action() override { world().goto_screen(Screen::help); }
};

class settings final : public TouchButton {
public:
    settings() : TouchButton(sprites::button_settings, Placement::bottom) {}

private:
    void action() override { world().goto_screen(Screen::options); }
};

class nexthelp final : public TouchButton {
public:
    nexthelp() : TouchButton(sprites::button_next, Placement::bottom) {}

private:
    void action() override { world().goto_screen(Screen::helppac); }
};

class creditsnext final : public TouchButton {
public:
    creditsnext() : TouchButton(sprites::button_next, Placement::bottom) {}

private:
    void action() override;
};

// The way to the Game Center screen, on ios only.
class gamecenter final : public TouchButton {
public:
    gamecenter() : TouchButton(sprites::button_gamecenter, Placement::bottom) {}
    void create() override;

private:
    void action() override { world().goto_screen(Screen::gamecenter); }
};

// The way to the online boards; ios has Game Center instead and the store app no board.
class rank final : public TouchButton {
public:
    rank() : TouchButton(sprites::button_rank, Placement::bottom) {}
    void create() override;

private:
    void action() override { world().goto_screen(Screen::leaderboards); }
};

}  // namespace quorvex
