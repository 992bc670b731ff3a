#pragma once
// A picture in memory that SDL's software renderer draws into: no window, no video driver,
// no display. The game's canvas draws on it exactly as it draws into a window drawn by the
// same renderer, so a program can keep what the game shows (the video writer does).
#include <SDL.h>

#include <cstdint>
#include <span>

#include "platform/sdl/render_target.h"

namespace quorvex {

// SDL_ttf, which the canvas's texts need, for as long as it lives; SDL's video is not
// started at all.
class SdlFontsRuntime {
public:
    SdlFontsRuntime();
    ~SdlFontsRuntime();
    SdlFontsRuntime(const SdlFontsRuntime&) = delete;
    SdlFontsRuntime& operator=(const SdlFontsRuntime&) = delete;
};

class SdlPicture final : public RenderTarget {
public:
    // Throws PlatformError when SDL cannot make the picture or its renderer.
    SdlPicture(int width, int height);
    ~SdlPicture() override;
    SdlPicture(const SdlPicture&) = delete;
    SdlPicture& operator=(const SdlPicture&) = delete;

    [[nodiscard]] SDL_Renderer* renderer() const override { return renderer_; }
    [[nodiscard]] Uint32 pixel_format() const override { return format; }
    void output_size(int& w, int& h) const override;
    [[nodiscard]] SDL_Surface* pixels() override;

    // Each pixel is 4 bytes: blue, green, red and one unused, a row every `pitch()` bytes.
    static constexpr Uint32 format = SDL_PIXELFORMAT_RGB888;
    // The picture as drawn so far, what the renderer still holds landed first.
    [[nodiscard]] std::span<const std::uint8_t> bytes();
    [[nodiscard]] int width() const { return surface_->w; }
    [[nodiscard]] int height() const { return surface_->h; }
    [[nodiscard]] int pitch() const { return surface_->pitch; }

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace quorvex
