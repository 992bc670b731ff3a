#pragma once
// The window and the views: the main menu sizes the window once per run of the program, the
// arenas choose how much of the arena the player sees, and the window-size buttons of the
// options screen resize the window at once.
#include "core/world.h"

namespace quorvex {

// Keeps a window size one can use: a stored 0, a negative or a size beyond the display
// would otherwise open a window too small to see or too big to reach.
void keep_window_usable(Num& w, Num& h, const Display& display);

// The front end's view: always 854 wide, as high as the window's shape asks, centred
// vertically on the screen's area.
void fit_front_view(World& w, Num window_w, Num window_h);

class menures final : public Instance {
public:
    void create() override;
    void step() override;

private:
    bool stepped_ = false;
};

class resolutiontest final : public Instance {
public:
    void create() override;
};

}  // namespace quorvex
