// The game tells an X server on which OpenGL can only draw on the processor (Xvfb here)
// from its extensions, without making an OpenGL context to ask; off X it cannot tell.
#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/sdl_window.h"
#include "sdl_env.h"

namespace quorvex {
namespace {

// An Xvfb of its own, on a display it picks itself; none when Xvfb is not installed.
class OwnXvfb {
public:
    OwnXvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        char buf[16] = {};
        if (pid_ > 0 && poll(&p, 1, 10000) == 1 && read(fds[0], buf, sizeof buf - 1) > 0) display_ = std::atoi(buf);
        close(fds[0]);
    }
    ~OwnXvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    OwnXvfb(const OwnXvfb&) = delete;
    OwnXvfb& operator=(const OwnXvfb&) = delete;
    [[nodiscard]] int display() const { return display_; }

private:
    pid_t pid_ = -1;
    int display_ = -1;
};

// SDL's video on the given driver for as long as it lives, with one hidden window.
class VideoOn {
public:
    explicit VideoOn(const char* driver) {
        if (SDL_VideoInit(driver) == 0)
            window_ = SDL_CreateWindow("Quorvex", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    }
    ~VideoOn() {
        if (window_) SDL_DestroyWindow(window_);
        SDL_VideoQuit();
    }
    VideoOn(const VideoOn&) = delete;
    VideoOn& operator=(const VideoOn&) = delete;
    [[nodiscard]] SDL_Window* window() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
};

TEST(SdlRendererChoice, AnXServerWithoutAWayToTheGraphicsCardIsToldWithoutOpenGL) {
    {
        testing::use_dummy_drivers();
        const VideoOn dummy("dummy");
        ASSERT_NE(dummy.window(), nullptr);
        EXPECT_EQ(x_server_reaches_graphics_card(dummy.window()), std::nullopt) << "not on X: only a probe tells";
    }
    const OwnXvfb xvfb;
    if (xvfb.display() < 0) GTEST_SKIP() << "no Xvfb to test with";
    const char* old = std::getenv("DISPLAY");
    const std::string before = old ? old : "";
    std::string display(":");
    display += std::to_string(xvfb.display());
    setenv("DISPLAY", display.c_str(), 1);
    {
        const VideoOn x11("x11");
        ASSERT_NE(x11.window(), nullptr) << SDL_GetError();
        EXPECT_EQ(x_server_reaches_graphics_card(x11.window()), std::optional<bool>(false));
    }
    if (old) setenv("DISPLAY", before.c_str(), 1);
    else unsetenv("DISPLAY");
}

}  // namespace
}  // namespace quorvex
