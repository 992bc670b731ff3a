#pragma once
// SDL itself and the game's one window with its renderer.
#include <SDL.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <stdexcept>
#include <span>
#include <string>
#include <thread>

#include "platform/sdl/letterbox.h"
#include "platform/sdl/render_target.h"

namespace quorvex {

// Something the game cannot run without is missing (a display, a font). main prints the
// message on one line and leaves with a non-zero code.
class PlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// SDL's video, events and gamepads, SDL_ttf and SDL_image, for as long as it lives.
class SdlRuntime {
public:
    // With no display SDL quietly falls back to drawing off screen; the game refuses that
    // (`need_display`), the tests ask for it by choosing SDL's dummy driver.
    explicit SdlRuntime(bool need_display = true);
    ~SdlRuntime();
    SdlRuntime(const SdlRuntime&) = delete;
    SdlRuntime& operator=(const SdlRuntime&) = delete;
};

// Which renderer draws the window. On its own the game takes the graphics card's, unless
// the only OpenGL there is draws on the processor; QUORVEX_RENDERER=software or
// =accelerated forces one (anything else: the game's own choice).
enum class RendererChoice : std::uint8_t { automatic, software, accelerated };
[[nodiscard]] RendererChoice renderer_choice();
// Whether the X server showing `window` lets OpenGL reach a graphics card at all: it takes
// one of the extensions a driver draws on the card through. An X server with none of them
// (Xvfb, a VNC server, a display forwarded from afar) only ever has an OpenGL that draws on
// the processor, and making a context just to learn that would load that OpenGL (tens of
// megabytes, kept to the end) and cost a tenth of a second. Nullopt when the window is not
// on X: then only the renderer itself can tell.
[[nodiscard]] std::optional<bool> x_server_reaches_graphics_card(SDL_Window* window);

class SdlWindow final : public RenderTarget {
public:
    // The window opens hidden, so that it can be given its size before the player first
    // sees it; show() then puts it on the screen.
    SdlWindow(int width, int height);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    [[nodiscard]] SDL_Window* window() const { return window_; }
    [[nodiscard]] SDL_Renderer* renderer() const override { return renderer_; }
    [[nodiscard]] Uint32 pixel_format() const override { return SDL_GetWindowPixelFormat(window_); }
    void output_size(int& w, int& h) const override;
    [[nodiscard]] SDL_Surface* pixels() override { return SDL_GetWindowSurface(window_); }
    // A position in window coordinates (mouse events, touch fractions times the window
    // size) as view pixels, for a view of view_w x view_h letterboxed into the output.
    void window_to_view(double wx, double wy, double view_w, double view_h, double& vx,
                        double& vy) const;

    void show() { SDL_ShowWindow(window_); }
    // The window's icon, from the bytes of a PNG; false, and no icon, when they are none.
    bool set_icon(std::span<const unsigned char> png);

    [[nodiscard]] bool fullscreen() const;
    void set_fullscreen(bool on);
    void toggle_fullscreen() { set_fullscreen(!fullscreen()); }

    // The refresh rate of the display the window stands on, in Hz; 0 when it gives none.
    [[nodiscard]] int refresh_rate() const;
    // Whether a present waits for the display's next refresh.
    [[nodiscard]] bool vsync() const;
    // The next present also writes the frame as a PNG into `directory`, under a name of its own.
    void request_screenshot(std::string directory) { screenshot_dir_ = std::move(directory); }
    void present();
    // The time a screenshot's name tells.
    std::function<std::time_t()> screenshot_clock = [] { return std::time(nullptr); };

private:
    void save_screenshot();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::string screenshot_dir_;
    std::thread screenshot_writer_;  // the last screenshot being written
};

}  // namespace quorvex
