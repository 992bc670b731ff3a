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
class menu final : public touchbutton {
public:
    menu() : touchbutton(sprites::button_back, Placement::bottom) {}

private:
    void action() override;
};

class playrush final : public touchbutton {
public:
    playrush() : touchbutton(sprites::row_large, Placement::view) {}

private:
    void action() override { world().goto_screen(mode_info(Mode::rush).arena); }
};

class playendless final : public touchbutton {
public:
    playendless() : touchbutton(sprites::row_large, Placement::view) {}

private:
    void action() override { world().goto_screen(mode_info(Mode::endless).arena); }
};

class playpac final : public touchbutton {
public:
    playpac() : touchbutton(sprites::row_large, Placement::view) {}

private:
    void action() override { world().goto_screen(mode_info(Mode::pacifism).arena); }
};

class openstats final : public touchbutton {
public:
    openstats() : touchbutton(sprites::row_regular, Placement::view) {}

private:
    void action() override { world().goto_screen(Screen::stats); }
};

class musicmute final : public touchbutton {
public:
    musicmute() : touchbutton(sprites::music_on, Placement::view) {}
    void step() override { sprite_index = app().musicmute.on() ? &sprites::music_off : &sprites::music_on; }

private:
    void action() override { toggle_music(world()); }
};

class soundmute final : public touchbutton {
public:
    soundmute() : touchbutton(sprites::sound_on, Placement::view) {}
    void step() override { sprite_index = app().soundmute.on() ? &sprites::sound_off : &sprites::sound_on; }

private:
    void action() override { toggle_sound(world()); }
};

// Quits at once. Phones and the store app end the program their own way, so it leaves them.
class menuexit final : public touchbutton {
public:
    menuexit() : touchbutton(sprites::button_exit, Placement::bottom) {}
    void begin_step() override;

private:
    void action() override { world().system().quit(); }
};

class creditsbutton final : public touchbutton {
public:
    creditsbutton() : touchbutton(sprites::button_credits, Placement::bottom) {}

private:
    void action() override { world().goto_screen(Screen::credits); }
};

class replaysbuttonmenu final : public touchbutton {
public:
    replaysbuttonmenu() : touchbutton(sprites::button_theatre, Placement::bottom) {}

private:
    void action() override { world().goto_screen(Screen::replays); }
};

class helpbutton final : public touchbutton {
public:
    helpbutton() : touchbutton(sprites::button_help, Placement::bottom) {}

private:
    void action() override { world().goto_screen(Screen::help); }
};

class settings final : public touchbutton {
public:
    settings() : touchbutton(sprites::button_settings, Placement::bottom) {}

private:
    void action() override { world().goto_screen(Screen::options); }
};

class nexthelp final : public touchbutton {
public:
    nexthelp() : touchbutton(sprites::button_next, Placement::bottom) {}

private:
    void action() override { world().goto_screen(Screen::helppac); }
};

class creditsnext final : public touchbutton {
public:
    creditsnext() : touchbutton(sprites::button_next, Placement::bottom) {}

private:
    void action() override;
};

// The way to the Game Center screen, on ios only.
class gamecenter final : public touchbutton {
public:
    gamecenter() : touchbutton(sprites::button_gamecenter, Placement::bottom) {}
    void create() override;

private:
    void action() override { world().goto_screen(Screen::gamecenter); }
};

// The way to the online boards; ios has Game Center instead and the store app no board.
class rank final : public touchbutton {
public:
    rank() : touchbutton(sprites::button_rank, Placement::bottom) {}
    void create() override;

private:
    void action() override { world().goto_screen(Screen::leaderboards); }
};

}  // namespace quorvex
