/*
 * Keeps `app().gpi` on a connected gamepad slot and shows the button hint for the current screen.
 * `create` makes the first choice; `step` checks that slot each frame and searches again once it
 * is lost, with `tryconnect` carrying the search over frames until a slot answers.
 */
#include "frontend/controlpaddebug.h"

#include <string_view>

#include "frontend/credits.h"
#include "frontend/layout.h"
#include "shared/mode_table.h"

namespace quorvex {

void controlpaddebug::create() {
    app().gpi = 0;
    // The loop has no break, so the highest connected slot wins: with 0 and 2 connected this picks
    // 2, while the search in `step` picks 0.
    for (int slot = 0; slot < InputFrame::pad_slots; ++slot)
        if (input().pad_connected(slot)) app().gpi = slot;
    tryconnect = 0;
    app().selectorpos = 1;
}

void controlpaddebug::step() {
    // A lost gamepad pauses the front end until one is found; finding it does not unpause.
    if (!input().pad_connected(app().gpi.whole())) {
        run().pause = 1;
        tryconnect = 1;
    }
    if (!tryconnect.on()) return;
    app().gpi = 0;
    for (int slot = 0; slot < InputFrame::pad_slots; ++slot) {
        if (input().pad_connected(slot)) {
            app().gpi = slot;
            tryconnect = 0;
            break;
        }
    }
}

namespace {

std::string_view hint_of(World& w) {
    if (mode_of_results(w.screen())) return "A = PLAY, B = MENU";
    switch (w.screen()) {
        case Screen::menu: return "A = ENTER";
        case Screen::stats: return "A/B = MENU";
        case Screen::help: return "A = NEXT, B = MENU";
        case Screen::helppac: return "A/B = MENU";
        case Screen::credits: {
            const creditstext* page = w.first<creditstext>();
            // Without a page instance the first page's hint is shown.
            return page && page->thanks.on() ? "A/B = MENU" : "A = NEXT, B = MENU";
        }
        case Screen::quitconfirm: return "A = QUIT, B = MENU";
        default: return {};
    }
}

}  // namespace

void controlpaddebug::draw(Canvas& canvas) const {
    const std::string_view hint = hint_of(world());
    if (!hint.empty()) draw_hint(world(), canvas, hint);
}

}  // namespace quorvex
