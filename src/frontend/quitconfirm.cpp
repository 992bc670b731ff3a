#include "frontend/quitconfirm.h"

#include "frontend/accept.h"
#include "frontend/layout.h"

namespace quorvex {

void quitconfirmcontrol::create() {
    if (!app().musicmute.on() && !world().audio().music_playing("music_menu"))
        world().audio().play_music("music_menu", true);
}

void quitconfirmcontrol::step() {
    if (accept_pressed(*this)) world().system().quit();
    if (back_pressed(*this)) world().goto_screen(Screen::menu);
}

void quitconfirmcontrol::draw(Canvas& canvas) {
    canvas.text(Font::regular, quit_logo_x, quit_logo_y - 32, "Really quit?", Align::left, white, 1);
}

}  // namespace quorvex
