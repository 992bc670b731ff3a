/*
 * Claims the first free name for a shot's second and returns it with an open stream, or an empty
 * result on failure.
 */
#include "platform/sdl/screenshot_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace quorvex {

ScreenshotFile create_screenshot_file(const std::string& dir, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::filesystem::path base = std::filesystem::path(dir) / ("screenshot-" + std::string(stamp));
    // A thousand shots in one second is more than any player's finger makes.
    for (int n = 1; n <= 1000; ++n) {
        std::string path = base.string();
        if (n > 1) path.append("-").append(std::to_string(n));
        path.append(".png");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            // Only a taken name is worth another number; a missing folder would fail every time.
            if (errno == EEXIST) continue;
            return {};
        }
        std::FILE* stream = ::fdopen(fd, "wb");
        // A failed fdopen leaves the descriptor open, so it is closed and the empty file removed.
        if (!stream) {
            ::close(fd);
            ::unlink(path.c_str());
            return {};
        }
        // The stream now owns the descriptor: the caller's fclose closes both.
        return {stream, std::move(path)};
    }
    return {};
}

}  // namespace quorvex
