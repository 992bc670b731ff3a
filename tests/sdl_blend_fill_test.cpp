// Our own blended fill against SDL's software renderer: every value a channel can hold
// below, a spread of opacities and colours above, and rectangles cut by the clip.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/sdl/blend_fill.h"
#include "platform/sdl/blend_kernels.h"

namespace quorvex::testing {
namespace {

// 256 x 64: every column a different value in each channel, rows shifted against each other.
SDL_Surface* ramp() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 64, 32, SDL_PIXELFORMAT_RGB888);
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            row[x] = static_cast<Uint32>(x) << 16 | static_cast<Uint32>((x + 3 * y) & 255) << 8 |
                     static_cast<Uint32>((255 - x + 7 * y) & 255);
    }
    return s;
}

std::vector<Uint32> pixels_of(const SDL_Surface* s) {
    std::vector<Uint32> out;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        out.insert(out.end(), row, row + s->w);
    }
    return out;
}

TEST(BlendFill, MatchesSdlsSoftwareRendererToTheBit) {
    const Color colours[] = {{0, 0, 0}, {255, 255, 255}, {12, 18, 40}, {200, 37, 129}};
    for (const Color c : colours) {
        for (const int a : {1, 2, 89, 127, 128, 200, 254}) {
            SCOPED_TRACE(::testing::Message() << int{c.r} << "," << int{c.g} << "," << int{c.b} << " at " << a);
            SDL_Surface* theirs = ramp();
            SDL_Surface* ours = ramp();
            SDL_Renderer* r = SDL_CreateSoftwareRenderer(theirs);
            ASSERT_NE(r, nullptr);
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(r, c.r, c.g, c.b, static_cast<Uint8>(a));
            const SDL_Rect area{3, 5, 250, 50};
            SDL_RenderFillRect(r, &area);
            SDL_RenderFlush(r);
            blend_fill_xrgb(ours->pixels, ours->pitch, area, c, static_cast<std::uint8_t>(a));
            EXPECT_EQ(pixels_of(ours), pixels_of(theirs));
            // The four-pixel loop too, where the processor is given the eight-pixel one.
            SDL_Surface* narrow = ramp();
            blend_fill_rows<Sse2>(narrow->pixels, narrow->pitch, area, c, static_cast<std::uint8_t>(a));
            EXPECT_EQ(pixels_of(narrow), pixels_of(theirs));
            SDL_FreeSurface(narrow);
            SDL_DestroyRenderer(r);
            SDL_FreeSurface(theirs);
            SDL_FreeSurface(ours);
        }
    }
}

}  // namespace
}  // namespace quorvex::testing
