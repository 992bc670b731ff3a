#include "frontend/buttons.h"

#include "frontend/credits.h"
#include "shared/savefile.h"
#include "shared/screenflash.h"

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
        world().goto_screen(playback_home(app()));
    } else {
        world().goto_screen(Screen::menu);
    }
}

void menuexit::begin_step() {
    if (platform() == PlatformKind::ios || platform() == PlatformKind::storeapp) {
        destroy();
        return;
    }
    TouchButton::begin_step();
}

// The touch way to the thanks flashes and goes; gamepad A turns the page quietly and leaves
// the button, which still flashes and goes if it is touched afterwards.
void creditsnext::action() {
    world().create<screenflash>(0, 0);
    if (creditstext* page = world().first<creditstext>()) page->thanks = 1;
    destroy();
}

void gamecenter::create() {
    TouchButton::create();
    if (platform() != PlatformKind::ios) destroy();
}

void rank::create() {
    TouchButton::create();
    if (platform() == PlatformKind::ios || platform() == PlatformKind::storeapp) destroy();
}

}  // namespace quorvex
