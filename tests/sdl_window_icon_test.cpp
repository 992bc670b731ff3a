// The window's icon: the build makes it from the game's SVG, and the window takes it.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <memory>
#include <vector>

#include "app/window_icon.h"
#include "platform/sdl/sdl_window.h"
#include "sdl_env.h"

namespace quorvex {
namespace {

TEST(WindowIcon, TheBuiltInIconIsTheGamesIconAtSixtyFourPixels) {
    testing::use_dummy_drivers();
    SdlRuntime sdl(false);
    const std::span<const unsigned char> png = window_icon_png();
    SDL_RWops* bytes = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
    ASSERT_NE(bytes, nullptr);
    SDL_Surface* icon = IMG_LoadPNG_RW(bytes);
    SDL_RWclose(bytes);
    ASSERT_NE(icon, nullptr) << IMG_GetError();
    EXPECT_EQ(icon->w, 64);
    EXPECT_EQ(icon->h, 64);
    // The icon's dark tile fills it; its corners are rounded off, so see-through.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(icon, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_NE(rgba, nullptr);
    const auto* px = static_cast<const Uint8*>(rgba->pixels);
    const auto alpha = [&](int x, int y) { return px[y * rgba->pitch + x * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(32, 2), 255);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(icon);
}

TEST(WindowIcon, TheWindowTakesAPngAndRefusesWhatIsNone) {
    testing::use_dummy_drivers();
    SdlRuntime sdl(false);
    SdlWindow window(100, 80);
    EXPECT_TRUE(window.set_icon(window_icon_png()));
    const std::vector<unsigned char> garbage(64, 0x5a);
    EXPECT_FALSE(window.set_icon(garbage));
    EXPECT_FALSE(window.set_icon({}));
}

}  // namespace
}  // namespace quorvex
