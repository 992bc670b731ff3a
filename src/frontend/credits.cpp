/*
 * Shows two pages of credits from one flag: `step` sets `thanks` to turn the page, and `draw`
 * reads it to choose the text.
 */
#include "frontend/credits.h"

#include "shared/accept.h"
#include "frontend/layout.h"

namespace quorvex {

namespace {

constexpr std::string_view makers = "The Quorvex developers";

}  // namespace

void creditstext::step() {
    // One press turns the page or leaves, never both.
    if (accept_pressed(*this)) {
        if (!thanks.on()) thanks = 1;
        else world().goto_screen(Screen::menu);
    }
    // Back leaves from either page, even in the frame where accept has just turned it.
    if (back_pressed(*this)) world().goto_screen(Screen::menu);
}

void creditstext::draw(Canvas& canvas) const {
    World& w = world();
    draw_title(w, canvas, "Credits");
    // Offsets count from the view's centre: in a view 854 wide at x 0, headings start at 203 and
    // names at 235.
    const double cx = w.view.x + w.view.w / 2, cy = w.view.y + w.view.h / 2;
    auto line = [&](Font font, double dx, double dy, std::string_view text) {
        canvas.text(font, cx + dx, cy + dy, text, Align::left, white, 1);
    };
    if (!thanks.on()) {
        line(Font::regular, -224, 0, "Game, design, graphics, sound");
        line(Font::small, -192, 32, makers);
        line(Font::regular, -224, 80, "Music");
        line(Font::small, -192, 112, makers);
        return;
    }
    line(Font::regular, -224, 0, "Special thanks (A-Z)");
    line(Font::small, -192, 32, credits_thanks[0]);
    line(Font::small, -192, 56, credits_thanks[1]);
    line(Font::small, -192, 80, credits_thanks[2]);
}

}  // namespace quorvex
