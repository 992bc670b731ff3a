/*
 * Draws two lines of text and goes to Screen::game on gamepad A, either Enter key or a pointer
 * press; the gamepad is polled each step, the others arrive as events.
 */
#include "frontend/plain_screens.h"

namespace quorvex {

void plainmenu::step() {
    if (input().pad_pressed(app().gpi.whole(), PadButton::a)) world().goto_screen(Screen::game);
}

void plainmenu::key_pressed(Key k) {
    if (k == Key::enter || k == Key::keypad_enter) world().goto_screen(Screen::game);
}

void plainmenu::draw(Canvas& canvas) {
    const ViewRect& v = world().view;
    canvas.text(Font::regular, v.w / 2, v.h / 2 + 20, "ENTER, CLICK OR A: ENDLESS", Align::center, white, 1);
    canvas.text(Font::regular, v.w / 2, v.h / 2 + 52, "ESCAPE: QUIT", Align::center, white, 0.6);
}

}  // namespace quorvex
