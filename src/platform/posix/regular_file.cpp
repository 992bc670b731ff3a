/*
 * Opens a path without blocking, judges the open descriptor rather than the name, and reads
 * through it in whole or in part. Both readers get their descriptor by way of open_regular_file,
 * so no read starts before the type and size checks have passed. Each reader closes its descriptor
 * before it returns.
 */
#include "platform/posix/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace quorvex {

RegularFile open_regular_file(const std::string& path, int flags, std::uint64_t max_size) {
    RegularFile r;
    // O_NONBLOCK keeps a pipe without a writer from holding up the open, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. The mode counts only when `flags` has O_CREAT.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        // A pipe opened for writing with no reader says ENXIO: it is no file of ours either.
        r.outcome = errno == ENOENT || errno == ENOTDIR ? RegularFile::Outcome::missing
                                                        : RegularFile::Outcome::refused;
        r.why = errno == ENXIO ? "not a regular file" : std::strerror(errno);
        return r;
    }
    // Refused until every check has passed, so a failing branch only sets `why` and falls through
    // to the close.
    r.outcome = RegularFile::Outcome::refused;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r.why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        r.why = "not a regular file";
    } else if (static_cast<std::uint64_t>(st.st_size) > max_size) {
        r.why = "too large";
    } else {
        // Reads and writes of a regular file wait for the disk as they should.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        r.outcome = RegularFile::Outcome::opened;
        r.fd = fd;
        r.size = static_cast<std::uint64_t>(st.st_size);
        return r;
    }
    ::close(fd);
    return r;
}

int open_regular_for_reading(const std::string& path) {
    const RegularFile file = open_regular_file(path, O_RDONLY, any_size);
    return file.outcome == RegularFile::Outcome::opened ? file.fd : -1;
}

std::string read_head(const std::string& path, std::size_t n) {
    const int fd = open_regular_for_reading(path);
    if (fd < 0) return {};
    std::string head(n, '\0');
    std::size_t got = 0;
    // A read may give fewer bytes than asked, so each goes on from `got`. With n = 16 and a file
    // of 10 bytes, a read of 10 and then one of 0 leave 10.
    while (got < n) {
        const ssize_t r = ::read(fd, head.data() + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    ::close(fd);
    head.resize(got);
    return head;
}

FileRead read_regular_file(const std::string& path, std::size_t max_size) {
    FileRead r;
    RegularFile file = open_regular_file(path, O_RDONLY, max_size);
    if (file.outcome != RegularFile::Outcome::opened) {
        if (file.outcome == RegularFile::Outcome::refused) {
            r.outcome = FileRead::Outcome::unreadable;
            r.why = std::move(file.why);
        }
        return r;
    }
    r.outcome = FileRead::Outcome::unreadable;
    std::string content;
    // The open has already held the size to `max_size`, which bounds this allocation.
    content.reserve(static_cast<std::size_t>(file.size));
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(file.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.why = std::strerror(errno);
            ::close(file.fd);
            return r;
        }
        if (n == 0) break;
        // The file may have grown since its size was taken. With a bound of 10000 and 8192 bytes
        // held, 1808 more fit and 1809 are refused.
        if (content.size() + static_cast<std::size_t>(n) > max_size) {
            r.why = "too large";
            ::close(file.fd);
            return r;
        }
        content.append(buf, static_cast<std::size_t>(n));
    }
    ::close(file.fd);
    r.outcome = FileRead::Outcome::read;
    r.content = std::move(content);
    return r;
}

}  // namespace quorvex
