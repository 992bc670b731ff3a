/*
 * Turns key, stick and button input into a frame that walks a page's controls. Each step reads the
 * moves, then handles back, move, click and accept in that order, and asks the page's focused()
 * which control to work. pagefocus remembers its place as an index into a list that it builds
 * afresh at each use, so controls may come and go between steps.
 */
#include "frontend/keyfocus.h"

#include <algorithm>

#include "shared/accept.h"

namespace quorvex {

void draw_focus_frame(Canvas& canvas, const FocusBox& box) {
    constexpr Color frame_red{255, 40, 60};
    // Three outlines, 3, 4 and 5 pixels out, at opacity 1, 0.7 and 0.4.
    for (double k : {0.0, 1.0, 2.0})
        canvas.rect(box.left - 3 - k, box.top - 3 - k, box.right + 3 + k, box.bottom + 3 + k, frame_red, 1 - k * 0.3, true);
}

FocusMove FocusKeys::read(const Instance& self) {
    const InputFrame& in = self.input();
    FocusMove m;
    m.dx = int(in.was_pressed(Key::right)) - int(in.was_pressed(Key::left));
    m.dy = int(in.was_pressed(Key::down)) - int(in.was_pressed(Key::up));
    counter += 1;
    if (counter > 3) {
        const GamepadState& pad = in.pad(self.app().gpi.whole());
        if (pad.left_x < -0.7) m.dx -= 1;
        if (pad.left_x > 0.7) m.dx += 1;
        if (pad.left_y < -0.7) m.dy -= 1;
        if (pad.left_y > 0.7) m.dy += 1;
        counter = 0;
    }
    return m;
}

// ---- a page's frame

void keyfocus::step() {
    if (held()) return;
    const FocusMove m = keys.read(*this);
    // The pages that have a frame are left for the menu, as the back button leads there.
    if (back_pressed(*this)) {
        world().goto_screen(Screen::menu);
        return;
    }
    if (m.dx != 0 || m.dy != 0) {
        shown = true;
        move(m.dx, m.dy);
    }
    // Comes after the move, so a click in the same frame as an arrow key still hides the frame.
    if (input().pointer_pressed) shown = false;
    if (accept_pressed(*this)) {
        if (!shown) {
            shown = true;
            settle();
        } else if (Focusable* f = focused()) {
            f->focus_accept();
        }
    }
}

void keyfocus::draw(Canvas& canvas) const {
    if (!shown) return;
    if (const Focusable* f = focused()) draw_focus_frame(canvas, f->focus_box());
}

// ---- in reading order

std::vector<Focusable*> pagefocus::controls() const {
    std::vector<Focusable*> found;
    for (Instance* i : world().instances())
        if (auto* f = dynamic_cast<Focusable*>(i); f && i->alive()) found.push_back(f);
    // Tops are compared exactly: a control even slightly lower counts as a later row.
    std::stable_sort(found.begin(), found.end(), [](const Focusable* a, const Focusable* b) {
        const FocusBox p = a->focus_box(), q = b->focus_box();
        return p.top != q.top ? p.top < q.top : p.left < q.left;
    });
    return found;
}

Focusable* pagefocus::focused() const {
    if (place < 0) return nullptr;
    const std::vector<Focusable*> list = controls();
    if (list.empty()) return nullptr;
    // The list may have shrunk since place was set: place 5 with three controls left gives index
    // 2.
    return list[static_cast<std::size_t>(std::min<int>(place, static_cast<int>(list.size()) - 1))];
}

void pagefocus::move(int dx, int dy) {
    const int n = static_cast<int>(controls().size());
    if (n == 0) return;
    place = std::min(place, n - 1);
    if (place < 0) {
        // From nowhere: Down, or a sideways key, frames the first control; Up the last.
        place = dy < 0 ? n - 1 : 0;
        return;
    }
    if (dy != 0) {
        // Adding n keeps the remainder from staying negative: from place 0 with dy -1 and n 4, -1
        // becomes 3, the last control.
        place = ((place + dy) % n + n) % n;
    } else if (Focusable* f = focused()) {
        f->focus_sideways(dx);
    }
}

void pagefocus::settle() {
    if (place < 0 && !controls().empty()) place = 0;
}

}  // namespace quorvex
