#pragma once
// The window and the views: the main menu sizes the window once per run of the program, the
// arenas choose how much of the arena the player sees, and the window-size buttons of the
// options screen resize the window at once.
#include "core/world.h"

namespace quorvex {

// Keeps a window size one can use: a stored 0 or a negative would otherwise open a window
// too small to see.
void keep_window_usable(Num& w, Num& h);

struct WindowSize {
    int w = 0, h = 0;
};
// The window for a size of `resw` x `resh`: that size, or on a display too small for it the
// largest of its shape that fits. The views keep the sizes that `resw` and `resh` give them
// and are letterboxed into the window.
WindowSize window_within_display(Num resw, Num resh, const Display& display);

// The front end's view: always 854 wide, as high as the window's shape asks, centred
// vertically on the screen's area.
void fit_front_view(World& w, Num window_w, Num window_h);

// What the main menu's first opening makes of the window: its size and full screen. The
// program opens its window so, and the menu then finds nothing to change.
struct WindowSetup {
    int w = 0, h = 0;
    bool fullscreen = false;
};
WindowSetup opening_window(PlatformKind kind, const Display& display, Storage& storage);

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
