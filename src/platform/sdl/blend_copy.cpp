#include "platform/sdl/blend_copy.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvex {

namespace {

std::uint32_t* row_of(void* pixels, int pitch, const SDL_Rect& area, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                            static_cast<std::ptrdiff_t>(area.y + y) * pitch) +
           area.x;
}

const std::uint32_t* row_of(SourcePixels src, int y) {
    return src.pixels + static_cast<std::ptrdiff_t>(y) * src.pitch;
}

// x * y / 255 rounded down, exact for every x and y from 0 to 255, with no division.
inline std::uint32_t mul255(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t t = x * y;
    return (t + 1 + (t >> 8)) >> 8;
}

// SDL weighs each byte by the alpha and what lies below by its rest, each product shifted
// down by eight bits rather than divided by 255; the top byte takes the source's alpha
// the same way, at full weight.
inline std::uint32_t blend_pixel(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    std::uint32_t out = 0;
    for (int k = 0; k < 32; k += 8) {
        const std::uint32_t weight = k == 24 ? 255 : a;
        const std::uint32_t v = ((s >> k & 255) * weight >> 8) + ((d >> k & 255) * (255 - a) >> 8);
        out |= v << k;
    }
    return out;
}

// SDL's generic blitter: the colour tinted, the alpha faded, the colour premultiplied by
// that alpha and what lies below scaled by the rest, every product divided by 255 and
// rounded down; the top byte comes out 0.
inline std::uint32_t tinted_pixel(std::uint32_t s, std::uint32_t d, const std::uint32_t tint[3], std::uint32_t fade) {
    const std::uint32_t a = mul255(s >> 24, fade);
    std::uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        const std::uint32_t c = mul255(mul255(s >> (8 * k) & 255, tint[k]), a);
        out |= (c + mul255(d >> (8 * k) & 255, 255 - a)) << (8 * k);
    }
    return out;
}

#if defined(__SSE2__)
// The same, on eight 16-bit channels (two pixels) at once.
inline __m128i mul255x8(__m128i x, __m128i y) {
    const __m128i t = _mm_mullo_epi16(x, y);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_set1_epi16(1)), _mm_srli_epi16(t, 8)), 8);
}

// Each pixel's alpha (channel 3) in all four of its channels.
inline __m128i alpha_of(__m128i two_pixels) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(two_pixels, 0xff), 0xff);
}
#endif

}  // namespace

void copy_pixels_xrgb(void* pixels, int pitch, const SDL_Rect& area, SourcePixels src) {
    for (int y = 0; y < area.h; ++y)
        std::memcpy(row_of(pixels, pitch, area, y), row_of(src, y), static_cast<std::size_t>(area.w) * 4);
}

void blend_pixels_xrgb(void* pixels, int pitch, const SDL_Rect& area, SourcePixels src) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), solid = _mm_set1_epi32(255), low = _mm_set1_epi16(0xff);
    const __m128i top_weight = _mm_setr_epi16(0, 0, 0, 0xff, 0, 0, 0, 0xff);
    auto half = [&](__m128i s, __m128i d) {
        const __m128i a = alpha_of(s);
        const __m128i weight = _mm_or_si128(a, top_weight), rest = _mm_xor_si128(a, low);
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, weight), 8),
                             _mm_srli_epi16(_mm_mullo_epi16(d, rest), 8));
    };
#endif
    for (int y = 0; y < area.h; ++y) {
        std::uint32_t* out = row_of(pixels, pitch, area, y);
        const std::uint32_t* in = row_of(src, y);
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= area.w; x += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
            const __m128i a = _mm_srli_epi32(s, 24);
            const __m128i clear = _mm_cmpeq_epi32(a, zero), full = _mm_cmpeq_epi32(a, solid);
            if (_mm_movemask_epi8(clear) == 0xffff) continue;
            auto* at = reinterpret_cast<__m128i*>(out + x);
            if (_mm_movemask_epi8(full) == 0xffff) {
                _mm_storeu_si128(at, s);
                continue;
            }
            const __m128i d = _mm_loadu_si128(at);
            const __m128i mixed = _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                                   half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
            const __m128i kept = _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, mixed));
            _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(full, s), _mm_andnot_si128(full, kept)));
        }
#endif
        for (; x < area.w; ++x) out[x] = blend_pixel(in[x], out[x]);
    }
}

void blend_tinted_pixels_xrgb(void* pixels, int pitch, const SDL_Rect& area, SourcePixels src, Color tint,
                              std::uint8_t alpha) {
    const std::uint32_t tints[3] = {tint.b, tint.g, tint.r};
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi16(0xff);
    const __m128i tint8 = _mm_setr_epi16(static_cast<short>(tint.b), static_cast<short>(tint.g),
                                         static_cast<short>(tint.r), 0, static_cast<short>(tint.b),
                                         static_cast<short>(tint.g), static_cast<short>(tint.r), 0);
    const __m128i fade8 = _mm_set1_epi16(static_cast<short>(alpha));
    const __m128i colour = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    auto half = [&](__m128i s, __m128i d) {
        const __m128i a = mul255x8(alpha_of(s), fade8);
        const __m128i c = mul255x8(mul255x8(s, tint8), a);
        return _mm_and_si128(_mm_add_epi16(c, mul255x8(d, _mm_xor_si128(a, low))), colour);
    };
#endif
    for (int y = 0; y < area.h; ++y) {
        std::uint32_t* out = row_of(pixels, pitch, area, y);
        const std::uint32_t* in = row_of(src, y);
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= area.w; x += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
            auto* at = reinterpret_cast<__m128i*>(out + x);
            const __m128i d = _mm_loadu_si128(at);
            _mm_storeu_si128(at, _mm_packus_epi16(half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                                  half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero))));
        }
#endif
        for (; x < area.w; ++x) out[x] = tinted_pixel(in[x], out[x], tints, alpha);
    }
}

}  // namespace quorvex
