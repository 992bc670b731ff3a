/*
 * Pairs a surface in memory with a software renderer that draws into it, and hands out the pixels.
 * Both live exactly as long as the picture.
 */
#include "platform/sdl/sdl_picture.h"

#include <SDL_ttf.h>

#include <string>

#include "platform/sdl/sdl_window.h"

namespace quorvex {

SdlFontsRuntime::SdlFontsRuntime() {
    if (TTF_Init() != 0) throw PlatformError(std::string("cannot start the font renderer (") + TTF_GetError() + ")");
}

SdlFontsRuntime::~SdlFontsRuntime() { TTF_Quit(); }

SdlPicture::SdlPicture(int width, int height) {
    // Smooth scaling, as the game's window has it.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
    if (!surface_) throw PlatformError(std::string("cannot make a picture (") + SDL_GetError() + ")");
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        // The destructor does not run when a constructor throws, so the surface has to be freed
        // here.
        SDL_FreeSurface(surface_);
        throw PlatformError(std::string("cannot draw into a picture (") + SDL_GetError() + ")");
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlPicture::~SdlPicture() {
    // The renderer goes first because it draws into the surface.
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
}

void SdlPicture::output_size(int& w, int& h) const {
    w = surface_->w;
    h = surface_->h;
}

SDL_Surface* SdlPicture::pixels() { return surface_; }

std::span<const std::uint8_t> SdlPicture::bytes() {
    // SDL may batch draw calls; without the flush the latest ones could be absent from the bytes.
    SDL_RenderFlush(renderer_);
    const auto* px = static_cast<const std::uint8_t*>(surface_->pixels);
    // The length counts whole rows, padding included. The span points into the surface, so it must
    // not outlive the picture, and later drawing changes what it shows.
    return {px, static_cast<std::size_t>(surface_->pitch) * static_cast<std::size_t>(surface_->h)};
}

}  // namespace quorvex
