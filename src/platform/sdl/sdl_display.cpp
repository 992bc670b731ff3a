/*
 * Answers size questions by asking SDL afresh on each call, so nothing cached here can go stale
 * when the window moves or is resized. The display's size is that of the desktop the window stands
 * on.
 */
#include "platform/sdl/sdl_display.h"

#include <algorithm>

namespace quorvex {

namespace {

SDL_DisplayMode desktop_mode(SDL_Window* window) {
    SDL_DisplayMode mode{};
    // SDL gives a negative index when it cannot tell the display; the first display, 0, stands in
    // for it then. If the mode query fails too, width and height read 0.
    const int index = std::max(0, SDL_GetWindowDisplayIndex(window));
    if (SDL_GetDesktopDisplayMode(index, &mode) != 0) {
        mode.w = 0;
        mode.h = 0;
    }
    return mode;
}

}  // namespace

int SdlDisplay::display_width() const { return desktop_mode(window_.window()).w; }
int SdlDisplay::display_height() const { return desktop_mode(window_.window()).h; }

int SdlDisplay::window_width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_.window(), &w, &h);
    return w;
}

int SdlDisplay::window_height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_.window(), &w, &h);
    return h;
}

void SdlDisplay::set_window_size(int w, int h) {
    if (w <= 0 || h <= 0) return;
    SDL_SetWindowSize(window_.window(), w, h);
    // A new size keeps the window in the middle of its display, as it first opened.
    SDL_SetWindowPosition(window_.window(), SDL_WINDOWPOS_CENTERED_DISPLAY(SDL_GetWindowDisplayIndex(window_.window())),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(SDL_GetWindowDisplayIndex(window_.window())));
}

void SdlSystem::keep_screen_awake() { SDL_DisableScreenSaver(); }

}  // namespace quorvex
