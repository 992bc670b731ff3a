// F12's screenshots: each one a file of its own, never one over another.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "harness.h"
#include "platform/sdl/screenshot_file.h"
#include "platform/sdl/sdl_window.h"
#include "sdl_env.h"

namespace quorvex {
namespace {

// 2 January 2027, 09:30:00 UTC: the time every shot here is taken.
constexpr std::time_t shot_time = 1798882200;

std::string stamp_of(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

std::set<std::string> pngs_in(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".png") names.insert(e.path().filename().string());
    return names;
}

// Two presses of F12 within one second, as the window takes them: two pictures, both whole.
TEST(Screenshots, TwoShotsInOneSecondAreTwoFiles) {
    testing::use_dummy_drivers();
    testing::TempDir d;
    {
        SdlRuntime sdl(false);
        SdlWindow window(64, 48);
        window.screenshot_clock = [] { return shot_time; };
        for (int i = 0; i < 2; ++i) {
            window.request_screenshot(d.str());
            window.present();
        }
    }  // the window waits for its last picture to be written
    const std::string base = "screenshot-" + stamp_of(shot_time);
    EXPECT_EQ(pngs_in(d.path()), (std::set<std::string>{base + ".png", base + "-2.png"}));
    for (const std::string& name : pngs_in(d.path())) {
        SCOPED_TRACE(name);
        SDL_Surface* png = IMG_Load((d.path() / name).c_str());
        ASSERT_NE(png, nullptr) << IMG_GetError();
        EXPECT_EQ(png->w, 64);
        EXPECT_EQ(png->h, 48);
        SDL_FreeSurface(png);
    }
}

// A name already taken, by a file or by a link, is passed over and left as it is.
TEST(Screenshots, ANewFileNeverTakesTheNameOfOneThatIsThere) {
    testing::TempDir d;
    const std::string base = (d.path() / ("screenshot-" + stamp_of(shot_time))).string();
    std::ofstream(base + ".png") << "an earlier shot";
    const auto target = d.path() / "elsewhere.txt";
    std::filesystem::create_symlink(target, base + "-2.png");  // a link to nothing yet
    const ScreenshotFile a = create_screenshot_file(d.str(), shot_time);
    ASSERT_NE(a.stream, nullptr);
    EXPECT_EQ(a.path, base + "-3.png");
    const ScreenshotFile b = create_screenshot_file(d.str(), shot_time);
    ASSERT_NE(b.stream, nullptr);
    EXPECT_EQ(b.path, base + "-4.png");
    std::fclose(a.stream);
    std::fclose(b.stream);
    EXPECT_EQ(testing::read_all(base + ".png"), "an earlier shot");
    EXPECT_FALSE(std::filesystem::exists(target));
    const ScreenshotFile later = create_screenshot_file(d.str(), shot_time + 1);
    ASSERT_NE(later.stream, nullptr);
    EXPECT_EQ(later.path, (d.path() / ("screenshot-" + stamp_of(shot_time + 1) + ".png")).string());
    std::fclose(later.stream);
    EXPECT_EQ(create_screenshot_file((d.path() / "absent").string(), shot_time).stream, nullptr);
}

}  // namespace
}  // namespace quorvex
