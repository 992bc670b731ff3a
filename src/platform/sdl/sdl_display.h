#pragma once
// The display, the window's size and full screen; quitting and the screen saver; where the
// player's files live.
#include <string>

#include "platform/display.h"
#include "platform/sdl/sdl_window.h"

namespace quorvex {

class SdlDisplay final : public Display {
public:
    explicit SdlDisplay(SdlWindow& window) : window_(window) {}
    [[nodiscard]] int display_width() const override;
    [[nodiscard]] int display_height() const override;
    [[nodiscard]] int window_width() const override;
    [[nodiscard]] int window_height() const override;
    void set_window_size(int w, int h) override;
    [[nodiscard]] bool fullscreen() const override { return window_.fullscreen(); }
    void set_fullscreen(bool on) override { window_.set_fullscreen(on); }

private:
    SdlWindow& window_;
};

class SdlSystem final : public System {
public:
    void quit() override { quit_ = true; }
    [[nodiscard]] bool quit_requested() const override { return quit_; }
    void keep_screen_awake() override;

private:
    bool quit_ = false;
};

}  // namespace quorvex
