/*
 * Stores cache files in one folder, reading them through read-only memory maps and writing them by
 * way of temporary files. A new file passes from create through write and seek to keep, which
 * syncs it and renames it over its final name; until then readers see the old file or none.
 * Dropping it before a successful keep deletes the temporary one. Lookups, opening, removal and
 * listing act on regular files and don't follow a symbolic link at the name itself. An empty
 * folder path turns the cache off: calls then find, open and create nothing.
 */
#include "platform/posix/cache_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace quorvex {

namespace {

std::size_t page_size() {
    static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// A file mapped read-only. The descriptor is closed at once: the mapping alone keeps the
// file's pages reachable, and a file written over by another start is a new file (files are
// replaced by renaming), so this one never changes under it.
class MappedFile final : public CachedBytes {
public:
    MappedFile(void* at, std::size_t size) : at_(static_cast<std::uint8_t*>(at)), size_(size) {}
    ~MappedFile() override { munmap(at_, size_); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    [[nodiscard]] const std::uint8_t* data() const override { return at_; }
    [[nodiscard]] std::size_t size() const override { return size_; }
    // A hint to the system, not an unmapping: a dropped page that is touched again is read back
    // from the file, so data() stays valid throughout.
    void let_go(std::size_t from, std::size_t to) const override {
        const std::size_t page = page_size();
        // Only whole pages go: the one `to` falls in is still being read.
        from = from / page * page;
        // With 4096-byte pages and a size of 10000, let_go(5000, 9000) becomes 4096 to 8192: one
        // page goes.
        to = std::min(to, size_) / page * page;
        if (from < to) madvise(at_ + from, to - from, MADV_DONTNEED);
    }
    void fetch_ahead(std::size_t from, std::size_t to) const override {
        // madvise needs a page-aligned start, so this rounds down; the end may fall anywhere
        // within the file.
        from = from / page_size() * page_size();
        to = std::min(to, size_);
        if (from < to) madvise(at_ + from, to - from, MADV_WILLNEED);
    }

private:
    std::uint8_t* at_;
    std::size_t size_;
};

class NewFile final : public NewCacheFile {
public:
    NewFile(int fd, std::string temp, std::string path) : fd_(fd), temp_(std::move(temp)), path_(std::move(path)) {}
    ~NewFile() override {
        if (fd_ >= 0) ::close(fd_);
        if (!temp_.empty()) unlink(temp_.c_str());
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    bool write(const void* bytes, std::size_t count) override {
        const auto* p = static_cast<const char*>(bytes);
        // One call may take only part of the bytes, so the loop goes on from where it stopped.
        // After a failure at_ still counts what was written.
        while (count > 0 && fd_ >= 0) {
            const ssize_t n = ::write(fd_, p, count);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            p += n;
            count -= static_cast<std::size_t>(n);
            at_ += static_cast<std::uint64_t>(n);
        }
        return fd_ >= 0;
    }
    bool seek(std::uint64_t at) override {
        if (fd_ < 0 || lseek(fd_, static_cast<off_t>(at), SEEK_SET) < 0) return false;
        at_ = at;
        return true;
    }
    [[nodiscard]] std::uint64_t tell() const override { return at_; }
    bool keep() override {
        if (fd_ < 0) return false;
        // Synced before the rename, so the final name never points at contents that have not been
        // flushed. The descriptor is closed even when the sync fails.
        const bool synced = fsync(fd_) == 0;
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        if (!synced || !closed || std::rename(temp_.c_str(), path_.c_str()) != 0) return false;
        // An empty name tells the destructor there is nothing left to delete.
        temp_.clear();
        return true;
    }

private:
    int fd_;
    std::string temp_;  // removed unless kept
    std::string path_;
    std::uint64_t at_ = 0;
};

// Makes the folder and those above it; true when it stands.
bool make_folders(const std::string& dir) {
    // Starts at 1 to skip the leading slash: "/a/b" makes "/a", then "/a/b".
    for (std::size_t at = 1; at <= dir.size(); ++at) {
        if (at != dir.size() && dir[at] != '/') continue;
        const std::string part = dir.substr(0, at);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    // EEXIST also comes back for a plain file of that name, so the end result is checked to be a
    // folder.
    struct stat st {};
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string cache_directory() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/quorvex";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/.cache/quorvex";
    return {};
}

CacheFiles::Kind CacheFolder::kind_of(std::string_view name) const {
    if (dir_.empty()) return Kind::nothing;
    struct stat st {};
    if (lstat(path_of(name).c_str(), &st) != 0) return Kind::nothing;
    // lstat looks at a link itself, so a symbolic link counts as other.
    return S_ISREG(st.st_mode) ? Kind::file : S_ISDIR(st.st_mode) ? Kind::folder : Kind::other;
}

std::unique_ptr<CachedBytes> CacheFolder::open(std::string_view name, std::size_t at_most) const {
    if (dir_.empty()) return nullptr;
    // Without waiting: a pipe opened for reading waits for a writer, which may never come.
    const int fd = ::open(path_of(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st {};
    void* at = MAP_FAILED;
    // Judged by what it says it holds, before a byte of it is read.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::uint64_t>(st.st_size) <= at_most)
        at = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (at == MAP_FAILED) return nullptr;
    return std::make_unique<MappedFile>(at, static_cast<std::size_t>(st.st_size));
}

std::unique_ptr<NewCacheFile> CacheFolder::create(std::string_view name) {
    if (dir_.empty() || !make_folders(dir_)) return nullptr;
    const std::string path = path_of(name);
    // mkostemp fills in the X's with a name not yet taken. Being beside the final file keeps the
    // rename within one folder.
    std::string temp = path + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<NewFile>(fd, std::move(temp), path);
}

bool CacheFolder::remove(std::string_view name) {
    return kind_of(name) == Kind::file && unlink(path_of(name).c_str()) == 0;
}

std::vector<CacheFiles::Listed> CacheFolder::list(std::string_view prefix) const {
    std::vector<Listed> out;
    if (dir_.empty()) return out;
    const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return out;
    DIR* d = fdopendir(fd);
    // Once fdopendir succeeds the stream owns the descriptor and closedir closes it; only on
    // failure is it closed by hand.
    if (!d) {
        ::close(fd);
        return out;
    }
    const std::time_t now = std::time(nullptr);
    while (const dirent* e = readdir(d)) {
        const std::string_view file = e->d_name;
        if (!file.starts_with(prefix)) continue;
        struct stat st {};
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        // The age is in seconds, and negative when the file's time lies ahead of the clock.
        out.push_back({std::string(file), std::difftime(now, st.st_mtime)});
    }
    closedir(d);
    return out;
}

}  // namespace quorvex
