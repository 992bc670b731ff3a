/*
 * Keeps the menu music going while the question shows, and turns accept into quitting and back
 * into a return to the menu.
 */
#include "frontend/quitconfirm.h"

#include "shared/accept.h"
#include "frontend/decorations.h"
#include "frontend/layout.h"
#include "modes/music.h"

namespace quorvex {

void quitconfirmcontrol::create() { keep_menu_music(world()); }

void quitconfirmcontrol::step() {
    if (accept_pressed(*this)) world().system().quit();
    if (back_pressed(*this)) world().goto_screen(Screen::menu);
}

// The question floats with the logo, 32 pixels above it.
void quitconfirmcontrol::draw(Canvas& canvas) const {
    // With no logo on the screen, the text uses the logo's starting place instead.
    const floatinglogo* logo = world().first<floatinglogo>();
    const double x = logo ? logo->x.raw() : quit_logo_x;
    const double y = logo ? logo->y.raw() : quit_logo_y;
    canvas.text(Font::regular, x, y - 32, "Really quit?", Align::left, white, 1);
}

}  // namespace quorvex
