#pragma once
// Opening a file that the game did not just make: without blocking, and only when it is a
// regular file. A pipe, a device or a directory put in a file's place can then neither hang
// the game in the opening nor be read; and a file far larger than its kind ever is, is not
// read at all.
#include <cstddef>
#include <string>

namespace quorvex {

// A descriptor for reading `path`, or -1 when it is absent, unreadable or not a regular
// file. What was opened is what is checked, whatever the name pointed at a moment before.
// Once known to be a regular file it blocks again, as a read of one never waits for long.
[[nodiscard]] int open_regular_for_reading(const std::string& path);

struct BoundedRead {
    enum class Outcome { missing, unreadable, too_large, read };
    Outcome outcome = Outcome::missing;
    std::string content;  // when read
};

// The whole of the regular file at `path` when it holds at most `max_size` bytes; a larger
// one is refused before a byte of it is read.
[[nodiscard]] BoundedRead read_regular_file(const std::string& path, std::size_t max_size);

}  // namespace quorvex
