#pragma once
// The SDL tests run without a screen or a sound card: SDL's dummy drivers stand in,
// unless the environment already chose others.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace quorvex::testing {

inline void use_dummy_drivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// The window's bytes once what SDL still holds has landed, as a present makes it.
inline std::vector<std::uint8_t> window_bytes(SDL_Renderer* renderer, SDL_Window* window) {
    SDL_RenderFlush(renderer);
    const SDL_Surface* s = SDL_GetWindowSurface(window);
    const auto* px = static_cast<const std::uint8_t*>(s->pixels);
    return {px, px + static_cast<std::ptrdiff_t>(s->pitch) * s->h};
}

// How many pixels of a 32-bit frame are not black: a scene that is no blank.
inline std::size_t lit_pixels(const std::vector<std::uint8_t>& bytes) {
    std::size_t lit = 0;
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) lit += (bytes[i] | bytes[i + 1] | bytes[i + 2]) != 0 ? 1 : 0;
    return lit;
}

}  // namespace quorvex::testing
