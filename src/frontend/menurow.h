#pragma once
// The main menu's bottom row of buttons (quit, options, help, the Theatre, credits, the
// boards) for the keyboard and the gamepad, which the list of eight entries leaves out.
#include <vector>

#include "frontend/keyfocus.h"
#include "frontend/touchbutton.h"

namespace quorvex {

// Left and Right, or the left stick held over, put a red frame on the row's buttons in
// turn, from the left; Enter or gamepad A presses the framed one. Up and Down hand the keys
// back to the list, whose selector then moves as ever.
class menurowfocus final : public Instance {
public:
    void create() override;
    void step() override;
    void draw(Canvas& canvas) const override;

    int place = -1;  // the framed button's place in the row, or -1 while the list has the keys
    FocusKeys keys;  // the row reads only their sideways moves

    [[nodiscard]] TouchButton* focused() const;

private:
    [[nodiscard]] std::vector<TouchButton*> row() const;
};

// Whether the row, not the list, answers Enter and gamepad A on this screen.
[[nodiscard]] bool menu_row_has_focus(World& w);

}  // namespace quorvex
