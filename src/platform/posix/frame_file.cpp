#include "platform/posix/frame_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace quorvex {

FrameFile::FrameFile(const std::string& path) {
    if (path.empty()) return;
    // Made afresh (a file of another run is replaced), never followed through a link.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "quorvex: cannot write the frame file %s: %s\n", path.c_str(), std::strerror(errno));
        return;
    }
    void* map = MAP_FAILED;
    if (::ftruncate(fd, static_cast<off_t>(line_size)) == 0)
        map = ::mmap(nullptr, line_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        std::fprintf(stderr, "quorvex: cannot map the frame file %s: %s\n", path.c_str(), std::strerror(errno));
    else
        line_ = static_cast<char*>(map);
    // The mapping keeps the file; the descriptor is not needed any more.
    ::close(fd);
    // A reader finds a whole line from the start: no frame yet, on the boot screen.
    write("boot");
}

FrameFile FrameFile::from_environment() {
    const char* path = std::getenv("QUORVEX_FRAME_FILE");
    return FrameFile(path ? path : "");
}

FrameFile::FrameFile(FrameFile&& other) noexcept
    : line_(std::exchange(other.line_, nullptr)), frames_(other.frames_) {}

FrameFile::~FrameFile() {
    if (line_) ::munmap(line_, line_size);
}

void FrameFile::frame_done(std::string_view screen) {
    ++frames_;
    write(screen);
}

void FrameFile::write(std::string_view screen) {
    if (!line_) return;
    char text[line_size + 1];
    const std::string_view name = screen;
    const unsigned long long n = frames_;
    int used = std::snprintf(text, sizeof text, "frame %llu screen %.*s %llu", n, static_cast<int>(name.size()),
                             name.data(), n);
    used = std::clamp(used, 0, static_cast<int>(line_size) - 1);
    std::memset(text + used, ' ', line_size - 1 - static_cast<std::size_t>(used));
    text[line_size - 1] = '\n';
    std::memcpy(line_, text, line_size);
}

}  // namespace quorvex
