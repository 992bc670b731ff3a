#pragma once
// Files the game keeps between starts in a cache folder of the player's, to spare itself
// work (the finished music): read straight from the disk where they lie, written whole under
// a name of their own or not at all. Nothing in the folder is trusted: a name may hold a
// pipe, a directory, a device or a file of any size, and nothing here ever waits on one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

// A kept file's bytes, read-only, fetched from the disk as they are touched.
class CachedBytes {
public:
    virtual ~CachedBytes() = default;
    [[nodiscard]] virtual const std::uint8_t* data() const = 0;
    [[nodiscard]] virtual std::size_t size() const = 0;
    // The bytes before `to` are done with, those from `from` on let go now (the ones before
    // were let go earlier): they need not stay in memory, and are fetched again if touched.
    virtual void let_go(std::size_t from, std::size_t to) const = 0;
    // [from, to) will be read soon: it may be fetched now.
    virtual void fetch_ahead(std::size_t from, std::size_t to) const = 0;
};

// A file being written, under no name of its own until it is kept. Dropped unkept, it is
// gone without a trace.
class NewCacheFile {
public:
    virtual ~NewCacheFile() = default;
    virtual bool write(const void* bytes, std::size_t count) = 0;
    // Where the next write goes (back, to fill in what was left open, or on).
    virtual bool seek(std::uint64_t at) = 0;
    [[nodiscard]] virtual std::uint64_t tell() const = 0;
    // Onto the disk, then under its name in one step: a reader finds the old file or the
    // whole new one, never a part. False when that failed; nothing is then left behind.
    virtual bool keep() = 0;
};

class CacheFiles {
public:
    // What stands under a name in the folder: nothing, a plain file, a folder (which no
    // new file can take the place of), or anything else (a pipe, a link, a device).
    enum class Kind : std::uint8_t { nothing, file, folder, other };
    struct Listed {
        std::string name;
        double age_seconds;  // since it was last written
    };

    virtual ~CacheFiles() = default;
    // Where the folder is (empty: there is none, and every call fails).
    [[nodiscard]] virtual const std::string& directory() const = 0;
    [[nodiscard]] virtual Kind kind_of(std::string_view name) const = 0;
    // The file `name`, if it is a plain file of 1 to `at_most` bytes; null otherwise (absent,
    // empty, too large, or anything but a file, which is refused at once, never waited on).
    [[nodiscard]] virtual std::unique_ptr<CachedBytes> open(std::string_view name, std::size_t at_most) const = 0;
    // A new file that will be kept as `name` (the folder is made as needed); null when the
    // folder cannot be written.
    [[nodiscard]] virtual std::unique_ptr<NewCacheFile> create(std::string_view name) = 0;
    // The plain file `name` goes (anything else there stays).
    virtual bool remove(std::string_view name) = 0;
    // The plain files in the folder whose names start with `prefix`.
    [[nodiscard]] virtual std::vector<Listed> list(std::string_view prefix) const = 0;
};

}  // namespace quorvex
