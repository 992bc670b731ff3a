#pragma once
// The display and the game's window.

namespace quorvex {

class Display {
public:
    virtual ~Display() = default;
    [[nodiscard]] virtual int display_width() const = 0;
    [[nodiscard]] virtual int display_height() const = 0;
    [[nodiscard]] virtual int window_width() const = 0;
    [[nodiscard]] virtual int window_height() const = 0;
    virtual void set_window_size(int w, int h) = 0;
    [[nodiscard]] virtual bool fullscreen() const = 0;
    virtual void set_fullscreen(bool on) = 0;
};

// Quitting, and the phone builds' power saving.
class System {
public:
    virtual ~System() = default;
    virtual void quit() = 0;
    [[nodiscard]] virtual bool quit_requested() const = 0;
    virtual void keep_screen_awake() = 0;
};

}  // namespace quorvex
