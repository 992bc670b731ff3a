// The blends of blend_kernels.h built for AVX2. The build compiles this one file with AVX2
// switched on; the rest of the program runs on any x86-64 and calls in here only when the
// processor says it has AVX2.
#include "platform/sdl/blend_kernels.h"

namespace quorvex {

#if defined(__AVX2__)

bool avx2_blends() {
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
}

void blend_pixels_avx2(void* pixels, int pitch, const SDL_Rect& area, SourcePixels src) {
    blend_pixels_rows<Avx2>(pixels, pitch, area, src);
}

void blend_tinted_pixels_avx2(void* pixels, int pitch, const SDL_Rect& area, SourcePixels src, Color tint,
                              std::uint8_t alpha) {
    blend_tinted_rows<Avx2>(pixels, pitch, area, src, tint, alpha);
}

void blend_fill_avx2(void* pixels, int pitch, const SDL_Rect& area, Color c, std::uint8_t a) {
    blend_fill_rows<Avx2>(pixels, pitch, area, c, a);
}

#else

bool avx2_blends() { return false; }
void blend_pixels_avx2(void*, int, const SDL_Rect&, SourcePixels) {}
void blend_tinted_pixels_avx2(void*, int, const SDL_Rect&, SourcePixels, Color, std::uint8_t) {}
void blend_fill_avx2(void*, int, const SDL_Rect&, Color, std::uint8_t) {}

#endif

}  // namespace quorvex
