#include "frontend/menurow.h"

#include <algorithm>

#include "frontend/buttons.h"
#include "shared/accept.h"

namespace quorvex {

void menurowfocus::create() {
    place = -1;
    keys = FocusKeys{};
}

// The row's buttons from left to right, as this platform has them (the boards and Game
// Center share a place, and only one of them stays).
std::vector<TouchButton*> menurowfocus::row() const {
    std::vector<TouchButton*> buttons;
    auto add = [&buttons](TouchButton& b) { buttons.push_back(&b); };
    World& w = world();
    w.each<menuexit>(add);
    w.each<settings>(add);
    w.each<helpbutton>(add);
    w.each<replaysbuttonmenu>(add);
    w.each<creditsbutton>(add);
    w.each<rank>(add);
    w.each<gamecenter>(add);
    std::stable_sort(buttons.begin(), buttons.end(), [](const TouchButton* a, const TouchButton* b) { return a->x < b->x; });
    return buttons;
}

TouchButton* menurowfocus::focused() const {
    if (place < 0) return nullptr;
    const std::vector<TouchButton*> buttons = row();
    return place < static_cast<int>(buttons.size()) ? buttons[static_cast<std::size_t>(place)] : nullptr;
}

void menurowfocus::step() {
    const InputFrame& in = input();
    // The stick's vertical moves belong to the list's selector, which reads them itself.
    const int dx = keys.read(*this).dx;
    const bool vertical = in.was_pressed(Key::up) || in.was_pressed(Key::down);
    const int n = static_cast<int>(row().size());
    if (vertical || n == 0) {
        place = -1;
    } else if (dx != 0) {
        place = place < 0 ? (dx > 0 ? 0 : n - 1) : (place + dx + n) % n;
    }
    if (place >= 0 && accept_pressed(*this))
        if (TouchButton* b = focused()) b->activate();
}

void menurowfocus::draw(Canvas& canvas) const {
    if (const TouchButton* b = focused()) draw_focus_frame(canvas, b->focus_box());
}

bool menu_row_has_focus(World& w) {
    const menurowfocus* f = w.first<menurowfocus>();
    return f && f->place >= 0;
}

}  // namespace quorvex
