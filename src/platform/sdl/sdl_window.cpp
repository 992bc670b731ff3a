#include "platform/sdl/sdl_window.h"

#include <SDL_image.h>
#include <SDL_syswm.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>

#include "platform/sdl/screenshot_file.h"

namespace quorvex {

namespace {

// Whether an accelerated renderer's OpenGL is one that draws on the processor.
bool draws_on_processor(SDL_Renderer* r) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
    // The renderer's context is the current one; GL_RENDERER names who draws.
    using GetString = const unsigned char* (*)(unsigned int);
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int gl_renderer = 0x1F01;
    const unsigned char* name = get_string ? get_string(gl_renderer) : nullptr;
    if (!name) return false;
    const std::string who(reinterpret_cast<const char*>(name));
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "swrast"})
        if (who.find(soft) != std::string::npos) return true;
    return false;
}

// Whether this process can reach a graphics card at all. Without one every OpenGL draws on
// the processor, and asking it so would load it (tens of megabytes) only to be let go.
bool reaches_graphics_card() {
#ifdef __linux__
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().starts_with("renderD") || e.path().filename().string().starts_with("card"))
            return true;
    return false;
#else
    return true;
#endif
}

}  // namespace

std::optional<bool> x_server_reaches_graphics_card(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return std::nullopt;
    // SDL has the X library loaded already; asking for it again costs nothing, and the game
    // needs no link to it of its own.
    void* xlib = SDL_LoadObject("libX11.so.6");
    if (!xlib) return std::nullopt;
    using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    const auto query = reinterpret_cast<QueryExtension>(SDL_LoadFunction(xlib, "XQueryExtension"));
    std::optional<bool> out;
    if (query) {
        out = false;
        for (const char* reach : {"DRI3", "DRI2", "NV-GLX"}) {
            int opcode = 0, event = 0, error = 0;
            if (query(info.info.x11.display, reach, &opcode, &event, &error)) out = true;
        }
    }
    SDL_UnloadObject(xlib);
    return out;
#else
    (void)window;
    return std::nullopt;
#endif
}

RendererChoice renderer_choice() {
    const char* v = std::getenv("QUORVEX_RENDERER");
    if (!v) return RendererChoice::automatic;
    const std::string_view want(v);
    if (want == "software") return RendererChoice::software;
    if (want == "accelerated") return RendererChoice::accelerated;
    return RendererChoice::automatic;
}

SdlRuntime::SdlRuntime(bool need_display) {
    // Gamepads keep working while another window has the focus: a player may start the
    // game from a launcher and never click into it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0)
        throw PlatformError(std::string("no display (") + SDL_GetError() + ")");
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (need_display && (driver == "offscreen" || driver == "dummy")) {
        SDL_Quit();
        throw PlatformError("no display (set DISPLAY or WAYLAND_DISPLAY)");
    }
    if (TTF_Init() != 0) {
        SDL_Quit();
        throw PlatformError(std::string("cannot start the font renderer (") + TTF_GetError() + ")");
    }
    IMG_Init(IMG_INIT_PNG);
}

SdlRuntime::~SdlRuntime() {
    IMG_Quit();
    TTF_Quit();
    SDL_Quit();
}

SdlWindow::SdlWindow(int width, int height) {
    // Scaled sprites and text stay smooth rather than blocky.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // When the software renderer draws, SDL would show its picture through an OpenGL
    // texture, uploaded every frame: without a graphics card that costs more than the
    // drawing. The window system's own copy is much cheaper.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    window_ = SDL_CreateWindow("Quorvex", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) throw PlatformError(std::string("cannot open a window (") + SDL_GetError() + ")");
    const RendererChoice choice = renderer_choice();
    if (choice == RendererChoice::accelerated ||
        (choice == RendererChoice::automatic && reaches_graphics_card() &&
         x_server_reaches_graphics_card(window_).value_or(true)))
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // An OpenGL that the processor draws (Mesa's llvmpipe under Xvfb or in a virtual
    // machine) spends ten times the processor time of SDL's own software renderer on the
    // same frame, and more memory: take the software renderer then.
    if (renderer_ && choice == RendererChoice::automatic && draws_on_processor(renderer_)) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        SDL_DestroyWindow(window_);
        throw PlatformError(std::string("cannot draw into the window (") + SDL_GetError() + ")");
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlWindow::~SdlWindow() {
    if (screenshot_writer_.joinable()) screenshot_writer_.join();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

bool SdlWindow::set_icon(std::span<const unsigned char> png) {
    SDL_RWops* bytes = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    SDL_Surface* icon = bytes ? IMG_LoadPNG_RW(bytes) : nullptr;
    if (bytes) SDL_RWclose(bytes);
    if (!icon) return false;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
    return true;
}

void SdlWindow::output_size(int& w, int& h) const {
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) SDL_GetWindowSize(window_, &w, &h);
}

void SdlWindow::window_to_view(double wx, double wy, double view_w, double view_h, double& vx,
                               double& vy) const {
    int ow = 0, oh = 0, ww = 0, wh = 0;
    output_size(ow, oh);
    SDL_GetWindowSize(window_, &ww, &wh);
    const double kx = ww > 0 ? static_cast<double>(ow) / ww : 1;
    const double ky = wh > 0 ? static_cast<double>(oh) / wh : 1;
    const Letterbox lb = Letterbox::fit(view_w, view_h, ow, oh);
    vx = lb.to_view_x(wx * kx);
    vy = lb.to_view_y(wy * ky);
}

bool SdlWindow::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindow::set_fullscreen(bool on) {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

int SdlWindow::refresh_rate() const {
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) return std::max(mode.refresh_rate, 0);
    return 0;
}

bool SdlWindow::vsync() const {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

void SdlWindow::present() {
    if (!screenshot_dir_.empty()) save_screenshot();
    SDL_RenderPresent(renderer_);
}

void SdlWindow::save_screenshot() {
    const std::string dir = std::move(screenshot_dir_);
    screenshot_dir_.clear();
    int w = 0, h = 0;
    output_size(w, h);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!shot) return;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) != 0) {
        SDL_FreeSurface(shot);
        return;
    }
    // Made here, at once, so that the next shot, even within the same second, finds the
    // name taken and gets one of its own.
    ScreenshotFile file = create_screenshot_file(dir, screenshot_clock());
    if (!file.stream) {
        std::fprintf(stderr, "quorvex: cannot make a screenshot file in %s\n", dir.c_str());
        SDL_FreeSurface(shot);
        return;
    }
    // Packing the picture as a PNG takes several frames' time: it is done beside the game.
    if (screenshot_writer_.joinable()) screenshot_writer_.join();
    screenshot_writer_ = std::thread([shot, file] {
        SDL_RWops* out = SDL_RWFromFP(file.stream, SDL_TRUE);
        if (out && IMG_SavePNG_RW(shot, out, 1) == 0) {
            std::fprintf(stderr, "quorvex: screenshot saved to %s\n", file.path.c_str());
        } else {
            if (!out) std::fclose(file.stream);
            std::fprintf(stderr, "quorvex: the screenshot %s could not be written\n", file.path.c_str());
            std::remove(file.path.c_str());
        }
        SDL_FreeSurface(shot);
    });
}

}  // namespace quorvex
