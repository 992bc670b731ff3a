#pragma once
// The keyboard's and the gamepad's way over a page's controls, beside the mouse and touch:
// a red frame that the arrows or the left stick move, Enter or gamepad A works the framed
// control, gamepad B leaves the page for the main menu. The frame shows from the first use
// of the keys or the stick and hides at a click, so a mouse player never sees a frame
// stand on a control he did not choose.
#include <vector>

#include "core/world.h"

namespace quorvex {

// The rectangle a frame goes round, in the screen's coordinates.
struct FocusBox {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// A control the frame can stand on: a button, the pad-scale slider.
class Focusable {
public:
    [[nodiscard]] virtual FocusBox focus_box() const = 0;
    // Enter or gamepad A on the framed control.
    virtual void focus_accept() {}
    // Left (-1) or Right (+1), or the stick held over, on the framed control.
    virtual void focus_sideways(int /*steps*/) {}

protected:
    Focusable() = default;
    Focusable(const Focusable&) = default;
    Focusable& operator=(const Focusable&) = default;
    ~Focusable() = default;
};

// The red frame round a control.
void draw_focus_frame(Canvas& canvas, const FocusBox& box);

// One frame's moves of the keys and the stick: each arrow pressed counts one place, and the
// stick held past 0.7 one place every fourth frame, as on the main menu's list.
struct FocusMove {
    int dx = 0, dy = 0;
};

class FocusKeys {
public:
    FocusMove read(const Instance& self);

    int counter = 0;  // frames since the stick was last read
};

// A page's frame: what the keys and the gamepad do there, whatever the page's layout. A
// page says how the frame moves over its controls and which one it stands on.
class keyfocus : public Instance {
public:
    void step() final;
    void draw(Canvas& canvas) const final;

    [[nodiscard]] virtual Focusable* focused() const = 0;

    bool shown = false;  // drawn, from the first use of the keys or the stick until a click
    FocusKeys keys;

protected:
    // Moves the frame by the frame's steps (not both zero).
    virtual void move(int dx, int dy) = 0;
    // Enter or A with the frame hidden shows it where it stands; a page whose frame stands
    // nowhere yet puts it on a control here.
    virtual void settle() {}
    // While a page's own dialog has the keys, the frame stands still and works nothing.
    [[nodiscard]] virtual bool held() const { return false; }
};

// The frame over every control of the page in reading order: rows from the top, each row
// from the left. Up and Down walk the order round; the first use from nowhere frames the
// first control (Down) or the last (Up). Left and Right go to the framed control: the
// slider's knob moves, a button takes no notice.
class pagefocus : public keyfocus {
public:
    [[nodiscard]] Focusable* focused() const override;
    // The controls as the frame walks them.
    [[nodiscard]] virtual std::vector<Focusable*> controls() const;

    int place = -1;  // index into the controls; -1 before the first use

protected:
    void move(int dx, int dy) override;
    void settle() override;
};

}  // namespace quorvex
