#include "frontend/buttons.h"

#include "frontend/later_screens.h"
#include "shared/savefile.h"

namespace quorvex {

void toggle_music(World& w) {
    AppState& a = w.app;
    if (!a.musicmute.on()) {
        a.musicmute = 1;
        SaveFile(w.storage()).write("musicmute", a.musicmute);
        w.audio().stop_music();
    } else {
        w.audio().play_music("music_menu", true);
        a.musicmute = 0;
        SaveFile(w.storage()).write("musicmute", a.musicmute);
    }
}

void toggle_sound(World& w) {
    AppState& a = w.app;
    a.soundmute = a.soundmute.on() ? 0 : 1;
    SaveFile(w.storage()).write("soundmute", a.soundmute);
}

void menu::action() {
    if (app().replaying.on()) {
        app().replaying = 0;
        world().goto_screen(Screen::replays);
    } else {
        world().goto_screen(Screen::menu);
    }
}

void menuexit::begin_step() {
    if (platform() == PlatformKind::ios || platform() == PlatformKind::storeapp) {
        destroy();
        return;
    }
    touchbutton::begin_step();
}

void creditsnext::action() {
    if (creditstext* page = world().first<creditstext>()) page->thanks = 1;
    destroy();
}

void gamecenter::create() {
    touchbutton::create();
    if (platform() != PlatformKind::ios) destroy();
}

void rank::create() {
    touchbutton::create();
    if (platform() == PlatformKind::ios || platform() == PlatformKind::storeapp) destroy();
}

}  // namespace quorvex
