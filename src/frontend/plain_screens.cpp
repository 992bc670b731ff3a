#include "frontend/plain_screens.h"

#include "art/palette.h"

namespace quorvex {

void plaingameover::step() {
    const int pad = app().gpi.whole();
    if (input().pad_pressed(pad, PadButton::a)) world().goto_screen(Screen::game);
    if (input().pad_pressed(pad, PadButton::b)) world().goto_screen(Screen::menu);
}

void plaingameover::key_pressed(Key k) {
    if (k == Key::enter || k == Key::keypad_enter) world().goto_screen(Screen::game);
    if (k == Key::escape) world().goto_screen(Screen::menu);
}

void plaingameover::draw(Canvas& canvas) {
    const ViewRect& v = world().view;
    canvas.rect(0, 0, v.w, v.h, palette::field, 1, false);
    canvas.text(Font::large, v.w / 2, v.h / 3, "GAME OVER", Align::center, palette::hazard, 1);
    canvas.text(Font::hud, v.w / 2, v.h / 2, delimit(run().score), Align::center, white, 1);
    canvas.text(Font::regular, v.w / 2, v.h / 2 + 52, "ENTER OR A: AGAIN    ESCAPE OR B: MENU",
                Align::center, white, 0.6);
}

}  // namespace quorvex
