#pragma once
// Opening a file that the game did not just make itself. A player, a crash or another
// program may have left anything at its name: a named pipe with nobody at its other end,
// whose open would wait for ever; a device that never ends; a file of a terabyte. The open
// here never blocks, and only a regular file within the caller's bound is taken.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace quorvex {

// For a file read a piece at a time, whose size costs no memory.
inline constexpr std::uint64_t any_size = std::numeric_limits<std::uint64_t>::max();

// What opening a file gave.
struct RegularFile {
    enum class Outcome { opened, missing, refused };
    Outcome outcome = Outcome::missing;
    int fd = -1;             // when opened: blocking again, and the caller's to close
    std::uint64_t size = 0;  // when opened: its size then
    std::string why;         // when refused: a few words for a notice
};

// Opens `path` with `flags` (O_RDONLY, or O_WRONLY and the like; O_CREAT makes a missing
// file) only if what the name leads to is a regular file of at most `max_size` bytes. What
// was opened is what is checked, whatever the name pointed at a moment before.
RegularFile open_regular_file(const std::string& path, int flags, std::uint64_t max_size);

// A descriptor for reading the regular file at `path` (any size), or -1.
[[nodiscard]] int open_regular_for_reading(const std::string& path);

// The first `n` bytes of the regular file at `path` (fewer for a shorter one, none for one
// that cannot be read).
[[nodiscard]] std::string read_head(const std::string& path, std::size_t n);

// What reading a whole file gave.
struct FileRead {
    enum class Outcome { missing, unreadable, read };
    Outcome outcome = Outcome::missing;
    std::string content;  // when read
    std::string why;      // when unreadable: a few words for the notice
};

// The whole of a regular file of at most `max_size` bytes, opened as above; a file that
// grows past the bound while it is read is refused too.
FileRead read_regular_file(const std::string& path, std::size_t max_size);

}  // namespace quorvex
