/*
 * Each blend runs the AVX2 loop when avx2_blends() allows it and the SSE2 one otherwise, with the
 * same pixels either way; the plain copy needs neither.
 */
#include "platform/sdl/blend_copy.h"

#include <cstring>

#include "platform/sdl/blend_kernels.h"

namespace quorvex {

void copy_pixels_xrgb(void* pixels, int pitch, const SDL_Rect& area, SourcePixels src) {
    // src.pitch counts pixels and pitch counts bytes, so the two are stepped differently; a row 10
    // pixels wide copies 40 bytes.
    for (int y = 0; y < area.h; ++y)
        std::memcpy(destination_row(pixels, pitch, area, y), src.pixels + static_cast<std::ptrdiff_t>(y) * src.pitch,
                    static_cast<std::size_t>(area.w) * 4);
}

void blend_pixels_xrgb(void* pixels, int pitch, const SDL_Rect& area, SourcePixels src) {
    if (avx2_blends()) return blend_pixels_avx2(pixels, pitch, area, src);
    blend_pixels_rows<Sse2>(pixels, pitch, area, src);
}

void blend_tinted_pixels_xrgb(void* pixels, int pitch, const SDL_Rect& area, SourcePixels src, Color tint,
                              std::uint8_t alpha) {
    if (avx2_blends()) return blend_tinted_pixels_avx2(pixels, pitch, area, src, tint, alpha);
    blend_tinted_rows<Sse2>(pixels, pitch, area, src, tint, alpha);
}

}  // namespace quorvex
