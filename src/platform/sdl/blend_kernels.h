#pragma once
// The loops behind blend_copy.h and blend_fill.h, written once over the width of a vector
// register: SSE2 (four pixels) everywhere, and AVX2 (eight) where the processor has it.
// Every operation here that moves bytes between channels (widening, packing, spreading the
// alpha) stays within a 128-bit half, and every other one is per channel, so both widths
// do exactly the same arithmetic on each pixel; the pixels a row leaves over go through
// the same arithmetic one at a time.
//
// Each file that includes this compiles its own private copy (the unnamed namespace), the
// AVX2 one with AVX2 switched on, so no function built for AVX2 can stand in for one a
// processor without it runs. For that reason the loops call nothing but intrinsics.
#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "platform/canvas.h"
#include "platform/sdl/blend_copy.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace quorvex {

// The AVX2 loops, from their own file; `avx2_blends()` says whether this processor and
// build can run them.
[[nodiscard]] bool avx2_blends();
void blend_pixels_avx2(void* pixels, int pitch, const SDL_Rect& area, SourcePixels src);
void blend_tinted_pixels_avx2(void* pixels, int pitch, const SDL_Rect& area, SourcePixels src, Color tint,
                              std::uint8_t alpha);
void blend_fill_avx2(void* pixels, int pitch, const SDL_Rect& area, Color c, std::uint8_t a);

namespace {

inline std::uint32_t* destination_row(void* pixels, int pitch, const SDL_Rect& area, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                            static_cast<std::ptrdiff_t>(area.y + y) * pitch) +
           area.x;
}

// x * y / 255 rounded down, exact for every x and y from 0 to 255, with no division, and
// small enough for 16 bits all the way: what lets eight channels go at once.
inline std::uint32_t mul255(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t t = x * y;
    return (t + 1 + (t >> 8)) >> 8;
}

// SDL's blend of a picture by its own alpha: each byte weighed by the alpha and what lies
// below by the rest, each product shifted down by eight bits rather than divided by 255;
// the top byte takes the source's alpha the same way, at full weight. Clear pixels leave
// what is below, solid ones replace it.
inline std::uint32_t blend_pixel(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    std::uint32_t out = 0;
    for (int k = 0; k < 32; k += 8) {
        const std::uint32_t weight = k == 24 ? 255 : a;
        out |= (((s >> k & 255) * weight >> 8) + ((d >> k & 255) * (255 - a) >> 8)) << k;
    }
    return out;
}

// SDL's generic blend: the colour tinted, the alpha faded, the colour premultiplied by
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

// SDL's blended fill: the colour premultiplied, what lies below scaled by the rest, each
// product divided by 255 and rounded down; the top byte comes out 0.
inline std::uint32_t filled_pixel(std::uint32_t d, const std::uint32_t add[3], std::uint32_t keep) {
    std::uint32_t out = 0;
    for (int k = 0; k < 3; ++k) out |= (mul255(d >> (8 * k) & 255, keep) + add[k]) << (8 * k);
    return out;
}

#if defined(__SSE2__)
struct Sse2 {
    using V = __m128i;
    static constexpr int pixels = 4;
    static V load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store(std::uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static V zero() { return _mm_setzero_si128(); }
    static V all32(std::uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    static V all16(std::uint16_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
    // Channels blue, green, red, top of every pixel.
    static V channels(std::uint16_t b, std::uint16_t g, std::uint16_t r, std::uint16_t t) {
        return _mm_setr_epi16(static_cast<short>(b), static_cast<short>(g), static_cast<short>(r),
                              static_cast<short>(t), static_cast<short>(b), static_cast<short>(g),
                              static_cast<short>(r), static_cast<short>(t));
    }
    static V top_byte(V v) { return _mm_srli_epi32(v, 24); }
    static V eq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
    static bool all(V mask) { return _mm_movemask_epi8(mask) == 0xffff; }
    static V and_(V a, V b) { return _mm_and_si128(a, b); }
    static V andnot(V a, V b) { return _mm_andnot_si128(a, b); }
    static V or_(V a, V b) { return _mm_or_si128(a, b); }
    static V xor_(V a, V b) { return _mm_xor_si128(a, b); }
    static V low8(V v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
    static V high8(V v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
    static V pack(V lo, V hi) { return _mm_packus_epi16(lo, hi); }
    static V mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V shift8(V v) { return _mm_srli_epi16(v, 8); }
    // Each pixel's channel 3 in all four of its channels.
    static V spread_top(V v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xff), 0xff); }
};
#endif

#if defined(__AVX2__)
struct Avx2 {
    using V = __m256i;
    static constexpr int pixels = 8;
    static V load(const std::uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store(std::uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static V zero() { return _mm256_setzero_si256(); }
    static V all32(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static V all16(std::uint16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    static V channels(std::uint16_t b, std::uint16_t g, std::uint16_t r, std::uint16_t t) {
        const auto sb = static_cast<short>(b), sg = static_cast<short>(g), sr = static_cast<short>(r),
                   st = static_cast<short>(t);
        return _mm256_setr_epi16(sb, sg, sr, st, sb, sg, sr, st, sb, sg, sr, st, sb, sg, sr, st);
    }
    static V top_byte(V v) { return _mm256_srli_epi32(v, 24); }
    static V eq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
    static bool all(V mask) { return _mm256_movemask_epi8(mask) == -1; }
    static V and_(V a, V b) { return _mm256_and_si256(a, b); }
    static V andnot(V a, V b) { return _mm256_andnot_si256(a, b); }
    static V or_(V a, V b) { return _mm256_or_si256(a, b); }
    static V xor_(V a, V b) { return _mm256_xor_si256(a, b); }
    static V low8(V v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
    static V high8(V v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
    static V pack(V lo, V hi) { return _mm256_packus_epi16(lo, hi); }
    static V mul16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    static V add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V shift8(V v) { return _mm256_srli_epi16(v, 8); }
    static V spread_top(V v) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xff), 0xff); }
};
#endif

template <class W>
typename W::V mul255_wide(typename W::V x, typename W::V y) {
    const typename W::V t = W::mul16(x, y);
    return W::shift8(W::add16(W::add16(t, W::all16(1)), W::shift8(t)));
}

template <class W>
void blend_pixels_rows(void* pixels, int pitch, const SDL_Rect& area, SourcePixels src) {
    using V = typename W::V;
    const V zero = W::zero(), solid = W::all32(255), low = W::all16(0xff), top_weight = W::channels(0, 0, 0, 0xff);
    for (int y = 0; y < area.h; ++y) {
        std::uint32_t* out = destination_row(pixels, pitch, area, y);
        const std::uint32_t* in = src.pixels + static_cast<std::ptrdiff_t>(y) * src.pitch;
        int x = 0;
        for (; x + W::pixels <= area.w; x += W::pixels) {
            const V s = W::load(in + x);
            const V a = W::top_byte(s);
            const V clear = W::eq32(a, zero), full = W::eq32(a, solid);
            if (W::all(clear)) continue;
            if (W::all(full)) {
                W::store(out + x, s);
                continue;
            }
            const V d = W::load(out + x);
            V half[2];
            for (int k = 0; k < 2; ++k) {
                const V sk = k == 0 ? W::low8(s) : W::high8(s), dk = k == 0 ? W::low8(d) : W::high8(d);
                const V ak = W::spread_top(sk);
                half[k] = W::add16(W::shift8(W::mul16(sk, W::or_(ak, top_weight))),
                                   W::shift8(W::mul16(dk, W::xor_(ak, low))));
            }
            const V mixed = W::pack(half[0], half[1]);
            const V kept = W::or_(W::and_(clear, d), W::andnot(clear, mixed));
            W::store(out + x, W::or_(W::and_(full, s), W::andnot(full, kept)));
        }
        for (; x < area.w; ++x) out[x] = blend_pixel(in[x], out[x]);
    }
}

template <class W>
void blend_tinted_rows(void* pixels, int pitch, const SDL_Rect& area, SourcePixels src, Color tint,
                       std::uint8_t alpha) {
    using V = typename W::V;
    const std::uint32_t tints[3] = {tint.b, tint.g, tint.r};
    const V low = W::all16(0xff), fade = W::all16(alpha), colour = W::channels(0xffff, 0xffff, 0xffff, 0);
    const V tint16 = W::channels(tint.b, tint.g, tint.r, 0);
    for (int y = 0; y < area.h; ++y) {
        std::uint32_t* out = destination_row(pixels, pitch, area, y);
        const std::uint32_t* in = src.pixels + static_cast<std::ptrdiff_t>(y) * src.pitch;
        int x = 0;
        for (; x + W::pixels <= area.w; x += W::pixels) {
            const V s = W::load(in + x), d = W::load(out + x);
            V half[2];
            for (int k = 0; k < 2; ++k) {
                const V sk = k == 0 ? W::low8(s) : W::high8(s), dk = k == 0 ? W::low8(d) : W::high8(d);
                const V a = mul255_wide<W>(W::spread_top(sk), fade);
                const V c = mul255_wide<W>(mul255_wide<W>(sk, tint16), a);
                half[k] = W::and_(W::add16(c, mul255_wide<W>(dk, W::xor_(a, low))), colour);
            }
            W::store(out + x, W::pack(half[0], half[1]));
        }
        for (; x < area.w; ++x) out[x] = tinted_pixel(in[x], out[x], tints, alpha);
    }
}

template <class W>
void blend_fill_rows(void* pixels, int pitch, const SDL_Rect& area, Color c, std::uint8_t a) {
    using V = typename W::V;
    const std::uint32_t keep = 255u - a;
    const std::uint32_t add[3] = {mul255(c.b, a), mul255(c.g, a), mul255(c.r, a)};
    const V keep16 = W::channels(static_cast<std::uint16_t>(keep), static_cast<std::uint16_t>(keep),
                                 static_cast<std::uint16_t>(keep), 0);
    const V add16 = W::channels(static_cast<std::uint16_t>(add[0]), static_cast<std::uint16_t>(add[1]),
                                static_cast<std::uint16_t>(add[2]), 0);
    for (int y = 0; y < area.h; ++y) {
        std::uint32_t* out = destination_row(pixels, pitch, area, y);
        int x = 0;
        for (; x + W::pixels <= area.w; x += W::pixels) {
            const V d = W::load(out + x);
            W::store(out + x, W::pack(W::add16(mul255_wide<W>(W::low8(d), keep16), add16),
                                      W::add16(mul255_wide<W>(W::high8(d), keep16), add16)));
        }
        for (; x < area.w; ++x) out[x] = filled_pixel(out[x], add, keep);
    }
}

}  // namespace
}  // namespace quorvex
