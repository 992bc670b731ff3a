#include "audio/track_cache.h"

#include <FLAC/format.h>
#include <fcntl.h>
#include <nettle/sha2.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "audio/packed_track.h"

namespace quorvex {

// A fingerprint of the audio sources this program was built from (made by the build).
const char* audio_recipe();

namespace {

// Raised whenever the layout of a kept file changes.
constexpr std::string_view format = "quorvex-track-cache 1";

// A track file mapped read-only. The descriptor is closed at once: the mapping alone keeps
// the file's pages reachable, and a file written over by another start is a new file
// (they are replaced by renaming), so this one never changes under it.
class MappedTrack final : public PackedTrack {
public:
    MappedTrack(const std::uint8_t* bytes, std::size_t size, std::size_t frames)
        : bytes_(bytes), size_(size), frames_(frames) {}
    ~MappedTrack() override { munmap(const_cast<std::uint8_t*>(bytes_), size_); }
    MappedTrack(const MappedTrack&) = delete;
    MappedTrack& operator=(const MappedTrack&) = delete;

    [[nodiscard]] std::size_t frames() const override { return frames_; }
    [[nodiscard]] std::unique_ptr<TrackReader> open() const override { return open_packed(bytes_, size_, frames_); }

private:
    const std::uint8_t* bytes_;
    std::size_t size_;
    std::size_t frames_;
};

class Fingerprint {
public:
    Fingerprint() { sha256_init(&ctx_); }
    void add(const void* data, std::size_t n) { sha256_update(&ctx_, n, static_cast<const std::uint8_t*>(data)); }
    void add(std::string_view text) {
        add(text.data(), text.size());
        add("\n", 1);
    }
    template <class T>
    void add_value(T v) {
        add(&v, sizeof v);
    }
    // The first 128 bits of its SHA-256, in hex.
    std::string hex() {
        std::uint8_t digest[SHA256_DIGEST_SIZE];
        sha256_digest(&ctx_, sizeof digest, digest);
        static constexpr char digits[] = "0123456789abcdef";
        std::string out;
        for (unsigned i = 0; i < 16; ++i) {
            out += digits[digest[i] >> 4];
            out += digits[digest[i] & 15];
        }
        return out;
    }

private:
    sha256_ctx ctx_{};
};

std::size_t frames_of(const Song& song) {
    return static_cast<std::size_t>(std::lround(song.seconds() * synth::rate));
}

// A file in the cache's directory for writing, removed again unless it is kept.
class TempFile {
public:
    explicit TempFile(const std::string& final_path) : path_(final_path + ".XXXXXX") {
        const int fd = mkostemp(path_.data(), O_CLOEXEC);
        if (fd < 0) {
            path_.clear();
            return;
        }
        file_ = fdopen(fd, "w+b");
        if (!file_) close(fd);
    }
    ~TempFile() {
        if (file_) std::fclose(file_);
        if (!path_.empty()) unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    [[nodiscard]] std::FILE* file() const { return file_; }
    // Onto the disk, then in place under `final_path` in one step: a reader finds the old
    // file or the whole new one, never a part.
    bool keep_as(const std::string& final_path) {
        if (!file_) return false;
        const bool flushed = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!flushed || !closed || std::rename(path_.c_str(), final_path.c_str()) != 0) return false;
        path_.clear();
        return true;
    }

private:
    std::string path_;
    std::FILE* file_ = nullptr;
};

}  // namespace

std::string TrackCache::default_directory() {
    // Only an absolute path counts: a relative one would depend on where the game was started.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/quorvex";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/.cache/quorvex";
    return {};
}

std::string TrackCache::key_of(std::string_view name, const Song& song) {
    Fingerprint f;
    f.add(format);
    f.add(audio_recipe());
    f.add(__VERSION__);
    f.add(FLAC__VERSION_STRING);
    f.add(name);
    for (const double v : {song.bpm, song.beats, song.tail_seconds, song.peak, song.echo_beats, song.echo_feedback,
                           song.room})
        f.add_value(v);
    f.add_value(song.loop);
    f.add_value(song.notes.size());
    for (const Note& n : song.notes) {
        f.add_value(n.beat);
        f.add_value(n.beats);
        f.add_value(n.pitch);
        f.add_value(n.inst);
        f.add_value(n.vel);
        f.add_value(n.pan);
    }
    return f.hex();
}

std::string TrackCache::path_of(std::string_view name, const std::string& key) const {
    return dir_ + "/" + std::string(name) + "-" + key + ".flac";
}

std::unique_ptr<PackedTrack> TrackCache::load(std::string_view name, const std::string& key,
                                              std::size_t frames) const {
    if (dir_.empty() || key.empty() || frames == 0) return nullptr;
    const std::string path = path_of(name, key);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return nullptr;
    struct stat st {};
    void* at = MAP_FAILED;
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && st.st_size > 0)
        at = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (regular && st.st_size == 0) unlink(path.c_str());  // never written whole: made again
    if (at == MAP_FAILED) return nullptr;
    const auto size = static_cast<std::size_t>(st.st_size);
    auto track = std::make_unique<MappedTrack>(static_cast<const std::uint8_t*>(at), size, frames);
    if (!packed_intact(static_cast<const std::uint8_t*>(at), size, frames)) {
        std::fprintf(stderr, "quorvex: the kept %.*s was damaged; making it again\n", static_cast<int>(name.size()),
                     name.data());
        unlink(path.c_str());
        return nullptr;
    }
    return track;
}

std::unique_ptr<PackedTrack> TrackCache::make(std::string_view name, const std::string& key, const Song& song,
                                              const std::atomic<bool>& stop) const {
    if (dir_.empty() || key.empty()) return nullptr;
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    const std::string path = path_of(name, key);
    TempFile temp(path);
    if (!temp.file()) return nullptr;
    FlacTrack::Writer writer(temp.file());
    const bool made = render_song(
        song, stop, [&](const std::int16_t* pcm, std::size_t frames) { writer.write(pcm, frames); }, Notes::as_needed,
        dir_);
    if (!made || !writer.close() || !temp.keep_as(path)) return nullptr;
    // The track as this build makes it replaces any other build's, and what a start that was
    // cut short while it wrote is cleared (not what another start may be writing now).
    const std::string prefix = std::string(name) + "-";
    const auto stale = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    try {
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            const std::string file = entry.path().filename().string();
            if (!file.starts_with(prefix) || entry.path().string() == path) continue;
            std::error_code ignored;
            const bool old_track = file.ends_with(".flac");
            const bool cut_short = file.find(".flac.") != std::string::npos && entry.last_write_time(ignored) < stale;
            if (old_track || cut_short) std::filesystem::remove(entry.path(), ignored);
        }
    } catch (const std::filesystem::filesystem_error&) {
        // Left for another start to clear: the new file is in place either way.
    }
    return load(name, key, frames_of(song));
}

std::unique_ptr<PackedTrack> keep_track(const TrackCache* cache, std::string_view name, const Song& song,
                                        const std::atomic<bool>& stop) {
    if (cache) {
        try {
            const std::string key = TrackCache::key_of(name, song);
            if (auto kept = cache->load(name, key, frames_of(song))) return kept;
            if (auto made = cache->make(name, key, song, stop)) return made;
        } catch (const std::exception&) {
            // As below: the music never depends on the cache.
        }
        if (stop) return nullptr;
    }
    // Packed block by block as it is made: the plain samples are never all there.
    FlacTrack::Writer writer;
    const bool made = render_song(
        song, stop, [&](const std::int16_t* pcm, std::size_t frames) { writer.write(pcm, frames); }, Notes::as_needed);
    if (!made) return nullptr;
    return writer.finish();
}

}  // namespace quorvex
