#include "platform/sdl/blend_fill.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvex {

namespace {

// x * y / 255 rounded down, exact for every x and y from 0 to 255, in 16 bits and with no
// division: what lets eight channels be blended at once.
inline std::uint16_t mul255(std::uint16_t x, std::uint16_t y) {
    const auto t = static_cast<std::uint16_t>(x * y);
    return static_cast<std::uint16_t>((t + 1 + (t >> 8)) >> 8);
}

}  // namespace

void blend_fill_xrgb(void* pixels, int pitch, const SDL_Rect& area, Color c, std::uint8_t a) {
    // SDL premultiplies the colour and scales what lies below by the rest, each product
    // divided by 255 and rounded down; the unused top byte comes out 0.
    const std::uint16_t inva = 255u - a;
    // Bytes of a pixel in memory, lowest first: blue, green, red, unused.
    const std::uint16_t add[4] = {mul255(c.b, a), mul255(c.g, a), mul255(c.r, a), 0};
    const std::uint16_t keep[4] = {inva, inva, inva, 0};
#if defined(__SSE2__)
    const __m128i keep8 = _mm_setr_epi16(static_cast<short>(keep[0]), static_cast<short>(keep[1]),
                                         static_cast<short>(keep[2]), 0, static_cast<short>(keep[0]),
                                         static_cast<short>(keep[1]), static_cast<short>(keep[2]), 0);
    const __m128i add8 = _mm_setr_epi16(static_cast<short>(add[0]), static_cast<short>(add[1]),
                                        static_cast<short>(add[2]), 0, static_cast<short>(add[0]),
                                        static_cast<short>(add[1]), static_cast<short>(add[2]), 0);
    const __m128i one = _mm_set1_epi16(1), zero = _mm_setzero_si128();
    auto blend8 = [&](__m128i p) {
        const __m128i t = _mm_mullo_epi16(p, keep8);
        return _mm_add_epi16(_mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, one), _mm_srli_epi16(t, 8)), 8), add8);
    };
#endif
    for (int y = area.y; y < area.y + area.h; ++y) {
        std::uint8_t* row = static_cast<std::uint8_t*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch +
                            static_cast<std::ptrdiff_t>(area.x) * 4;
        int x = 0;
#if defined(__SSE2__)
        // Four pixels at a time: each half of the sixteen bytes widened to 16-bit channels.
        for (; x + 4 <= area.w; x += 4) {
            std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * 4;
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i lo = blend8(_mm_unpacklo_epi8(v, zero)), hi = blend8(_mm_unpackhi_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < area.w; ++x) {
            std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * 4;
            for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(mul255(p[k], keep[k]) + add[k]);
        }
    }
}

}  // namespace quorvex
