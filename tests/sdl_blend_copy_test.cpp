// Our own picture copies against SDL's software renderer copying a texture of the same
// pixels: every source value against every value below, at every alpha for the plain
// blend and at a spread of alphas, tints and fades for the tinted one, top byte included.
// Both widths of the loops are checked: the one this processor is given (AVX2 where it has
// it) and the four-pixel one every x86-64 runs.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/blend_copy.h"
#include "platform/sdl/blend_kernels.h"

namespace quorvex::testing {
namespace {

constexpr int side = 256;

std::uint32_t* row(SDL_Surface* s, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
}

// What lies below: blue runs down the rows, green across the columns, so against a source
// whose blue runs across and green down, each of them meets every pair of values.
SDL_Surface* below() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side + 8, side, 32, SDL_PIXELFORMAT_RGB888);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const auto u = static_cast<std::uint32_t>(x & 255), v = static_cast<std::uint32_t>(y);
            row(s, y)[x] = ((u ^ v) << 24) | (((u * 7 + v) & 255) << 16) | (u << 8) | v;
        }
    return s;
}

// An ARGB8888 picture of one alpha everywhere, or (alpha < 0) the alpha running with x + y.
std::vector<std::uint32_t> picture(int w, int alpha) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < w; ++x) {
            const auto u = static_cast<std::uint32_t>(x), v = static_cast<std::uint32_t>(y);
            const std::uint32_t a = alpha < 0 ? (u + v) & 255 : static_cast<std::uint32_t>(alpha);
            px[static_cast<std::size_t>(y * w + x)] = (a << 24) | (((u + 3 * v) & 255) << 16) | (v << 8) | u;
        }
    return px;
}

std::vector<std::uint32_t> pixels_of(SDL_Surface* s) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < s->h; ++y) out.insert(out.end(), row(s, y), row(s, y) + s->w);
    return out;
}

// SDL's software renderer copying the picture as a texture of its own, as the game's
// renderer used to; `solid` uploads it in the screen's format, as a picture with no
// see-through pixel was.
void sdl_copy(SDL_Surface* target, const std::vector<std::uint32_t>& px, int w, const SDL_Rect& at, Color tint,
              std::uint8_t fade, bool solid) {
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(r, nullptr);
    SDL_Texture* t = SDL_CreateTexture(r, solid ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STATIC, w, side);
    ASSERT_NE(t, nullptr);
    SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
    SDL_SetTextureBlendMode(t, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(t, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(t, fade);
    SDL_RenderCopy(r, t, nullptr, &at);
    SDL_RenderFlush(r);
    SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
}

enum class Kind { copy, blend, tinted };

// The loops under test: as the game calls them, or the four-pixel ones.
struct Loops {
    const char* name;
    void (*blend)(void*, int, const SDL_Rect&, SourcePixels);
    void (*tinted)(void*, int, const SDL_Rect&, SourcePixels, Color, std::uint8_t);
};
const Loops game_loops{"as dispatched", blend_pixels_xrgb, blend_tinted_pixels_xrgb};
const Loops sse2_loops{"four pixels", blend_pixels_rows<Sse2>, blend_tinted_rows<Sse2>};

void expect_same(Kind kind, int w, int x, int alpha, Color tint, std::uint8_t fade, const Loops& loops = game_loops) {
    SCOPED_TRACE(::testing::Message() << loops.name << ": width " << w << " at " << x << " alpha " << alpha << " tint "
                                      << int{tint.r} << "," << int{tint.g} << "," << int{tint.b} << " fade "
                                      << int{fade});
    const std::vector<std::uint32_t> px = picture(w, alpha);
    SDL_Surface* theirs = below();
    SDL_Surface* ours = below();
    const SDL_Rect at{x, 0, w, side};
    sdl_copy(theirs, px, w, at, tint, fade, kind == Kind::copy);
    const SourcePixels src{px.data(), w};
    if (kind == Kind::copy) copy_pixels_xrgb(ours->pixels, ours->pitch, at, src);
    if (kind == Kind::blend) loops.blend(ours->pixels, ours->pitch, at, src);
    if (kind == Kind::tinted) loops.tinted(ours->pixels, ours->pitch, at, src, tint, fade);
    const auto a = pixels_of(ours), b = pixels_of(theirs);
    std::size_t differ = 0, first = a.size();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && differ++ == 0) first = i;
    EXPECT_EQ(differ, 0u) << "first at " << first % (side + 8) << "," << first / (side + 8) << ": ours " << std::hex
                          << (first < a.size() ? a[first] : 0) << " SDL's " << (first < a.size() ? b[first] : 0);
    SDL_FreeSurface(theirs);
    SDL_FreeSurface(ours);
}

TEST(BlendCopy, PlainBlendMatchesSdlAtEveryAlpha) {
    for (const Loops* loops : {&game_loops, &sse2_loops}) {
        for (int alpha = 0; alpha < 256; ++alpha) expect_same(Kind::blend, side, 0, alpha, white, 255, *loops);
        // Mixed alphas within each group of pixels, and rows whose length leaves a rest.
        expect_same(Kind::blend, side, 0, -1, white, 255, *loops);
        expect_same(Kind::blend, 253, 3, -1, white, 255, *loops);
        expect_same(Kind::blend, 2, 1, 200, white, 255, *loops);
    }
}

TEST(BlendCopy, TintedBlendMatchesSdl) {
    const Color tints[] = {white, {0, 0, 0}, {255, 0, 128}, {13, 200, 77}};
    for (const Loops* loops : {&game_loops, &sse2_loops})
        for (const Color tint : tints)
            for (const int fade : {255, 254, 200, 128, 37, 1}) {
                if (tint == white && fade == 255) continue;  // that is the plain blend
                const auto f = static_cast<std::uint8_t>(fade);
                for (const int alpha : {0, 1, 2, 100, 127, 128, 253, 254, 255})
                    expect_same(Kind::tinted, side, 0, alpha, tint, f, *loops);
                expect_same(Kind::tinted, 253, 3, -1, tint, f, *loops);
            }
}

TEST(BlendCopy, SolidCopyMatchesSdl) {
    expect_same(Kind::copy, side, 0, 255, white, 255);
    expect_same(Kind::copy, 253, 3, 255, white, 255);
}

}  // namespace
}  // namespace quorvex::testing
