#include "platform/posix/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quorvex {

int open_regular_for_reading(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

BoundedRead read_regular_file(const std::string& path, std::size_t max_size) {
    BoundedRead r;
    const int fd = open_regular_for_reading(path);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) r.outcome = BoundedRead::Outcome::unreadable;
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        r.outcome = BoundedRead::Outcome::unreadable;
        return r;
    }
    if (static_cast<unsigned long long>(st.st_size) > max_size) {
        ::close(fd);
        r.outcome = BoundedRead::Outcome::too_large;
        return r;
    }
    // The file may grow while it is read: the bound holds for what is read, too.
    std::string content;
    char block[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            r.outcome = BoundedRead::Outcome::unreadable;
            return r;
        }
        if (n == 0) break;
        if (content.size() + static_cast<std::size_t>(n) > max_size) {
            ::close(fd);
            r.outcome = BoundedRead::Outcome::too_large;
            return r;
        }
        content.append(block, static_cast<std::size_t>(n));
    }
    ::close(fd);
    r.outcome = BoundedRead::Outcome::read;
    r.content = std::move(content);
    return r;
}

}  // namespace quorvex
