#include "frontend/later_screens.h"

#include "shared/accept.h"
#include "frontend/layout.h"

namespace quorvex {

void statstext::step() {
    if (accept_pressed(*this) || back_pressed(*this)) world().goto_screen(Screen::menu);
}

void statstext::draw(Canvas& canvas) { draw_title(world(), canvas, "Stats"); }

void helpconductor::step() {
    if (accept_pressed(*this)) world().goto_screen(Screen::helppac);
    if (back_pressed(*this)) world().goto_screen(Screen::menu);
}

void helpconductor::draw(Canvas& canvas) { draw_title(world(), canvas, "Help"); }

void helppacconductor::step() {
    if (accept_pressed(*this) || back_pressed(*this)) world().goto_screen(Screen::menu);
}

void helppacconductor::draw(Canvas& canvas) { draw_title(world(), canvas, "Help"); }

void creditstext::step() {
    // One press turns the page or leaves, never both.
    if (accept_pressed(*this)) {
        if (!thanks.on()) thanks = 1;
        else world().goto_screen(Screen::menu);
    }
    if (back_pressed(*this)) world().goto_screen(Screen::menu);
}

void creditstext::draw(Canvas& canvas) { draw_title(world(), canvas, "Credits"); }

void replayscreentext::draw(Canvas& canvas) { draw_title(world(), canvas, "Theatre"); }

void leadertext::draw(Canvas& canvas) { draw_title(world(), canvas, "Leaderboards"); }

void gctext::draw(Canvas& canvas) { draw_title(world(), canvas, "Game Center"); }

}  // namespace quorvex
