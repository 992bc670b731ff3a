/*
 * Runs the AVX2 loop when avx2_blends() allows it, else the SSE2 one, with identical pixels.
 */
#include "platform/sdl/blend_fill.h"

#include "platform/sdl/blend_kernels.h"

namespace quorvex {

void blend_fill_xrgb(void* pixels, int pitch, const SDL_Rect& area, Color c, std::uint8_t a) {
    if (avx2_blends()) return blend_fill_avx2(pixels, pitch, area, c, a);
    blend_fill_rows<Sse2>(pixels, pitch, area, c, a);
}

}  // namespace quorvex
