#include "audio/track_cache.h"

#include <FLAC/format.h>
#include <nettle/sha2.h>

#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <utility>

#include "audio/packed_track.h"

namespace quorvex {

// A fingerprint of the audio sources this program was built from (made by the build).
const char* audio_recipe();

namespace {

// Raised whenever the layout of a kept file changes.
constexpr std::string_view format = "quorvex-track-cache 1";

// A track kept in a file, played from there.
class KeptTrack final : public PackedTrack {
public:
    KeptTrack(std::unique_ptr<CachedBytes> bytes, std::size_t frames) : bytes_(std::move(bytes)), frames_(frames) {}

    [[nodiscard]] std::size_t frames() const override { return frames_; }
    [[nodiscard]] std::unique_ptr<TrackReader> open() const override { return open_packed(*bytes_, frames_); }

private:
    std::unique_ptr<CachedBytes> bytes_;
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

// What a start that was cut short while writing left is cleared after this long (not what
// another start may be writing now).
constexpr double stale_seconds = 3600;

}  // namespace

std::string TrackCache::key_of(std::string_view name, const Song& song) {
    Fingerprint f;
    f.add(format);
    f.add(audio_recipe());
    f.add(__VERSION__);
    f.add(FLAC__VERSION_STRING);
    f.add(name);
    for (const double v : {song.bpm, song.beats, song.tail_seconds, song.peak, song.gain, song.echo_beats,
                           song.echo_feedback, song.room})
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

std::string TrackCache::file_of(std::string_view name, const std::string& key) {
    return std::string(name) + "-" + key + ".flac";
}

std::size_t TrackCache::size_bound(std::size_t frames) {
    // 16-bit stereo unpacked, a few dozen bytes for each block of at least 256 frames, and
    // the stream's header.
    return 4 * frames + frames / 8 + 65536;
}

bool TrackCache::blocked(std::string_view name, const std::string& key) const {
    return files_ && files_->kind_of(file_of(name, key)) == CacheFiles::Kind::folder;
}

bool TrackCache::can_keep(std::string_view name, const std::string& key) const {
    return files_ && !files_->directory().empty() && !key.empty() && !blocked(name, key);
}

std::unique_ptr<PackedTrack> TrackCache::load(std::string_view name, const std::string& key, std::size_t frames,
                                              const std::atomic<bool>& stop) const {
    if (!files_ || key.empty() || frames == 0) return nullptr;
    const std::string file = file_of(name, key);
    // Refused unread when it could not be ours: a pipe, a device, a folder, or too large.
    auto bytes = files_->open(file, size_bound(frames));
    if (!bytes) {
        // A plain file that is empty (never written whole) or larger than any of ours goes,
        // unread, and is made again.
        if (files_->kind_of(file) == CacheFiles::Kind::file) files_->remove(file);
        return nullptr;
    }
    if (!packed_intact(*bytes, frames, stop)) {
        if (stop) return nullptr;
        std::fprintf(stderr, "quorvex: the kept %.*s was damaged; making it again\n", static_cast<int>(name.size()),
                     name.data());
        bytes.reset();
        files_->remove(file);
        return nullptr;
    }
    return std::make_unique<KeptTrack>(std::move(bytes), frames);
}

std::unique_ptr<PackedTrack> TrackCache::make(std::string_view name, const std::string& key, const Song& song,
                                              const std::atomic<bool>& stop, const PcmSink& heard,
                                              const PcmSink& opening) const {
    if (!can_keep(name, key)) return nullptr;
    const std::string file = file_of(name, key);
    const auto out = files_->create(file);
    if (!out) return nullptr;
    FlacTrack::Writer writer(out.get());
    const bool made = render_song(
        song, stop,
        [&](const std::int16_t* pcm, std::size_t frames) {
            writer.write(pcm, frames);
            if (heard) heard(pcm, frames);
        },
        Notes::as_needed, opening);
    if (!made || !writer.close() || !out->keep()) return nullptr;
    // The track as this build makes it replaces any other build's, and what a start that was
    // cut short while it wrote is cleared.
    for (const CacheFiles::Listed& f : files_->list(std::string(name) + "-")) {
        if (f.name == file) continue;
        const bool old_track = f.name.ends_with(".flac");
        const bool cut_short = f.name.find(".flac.") != std::string::npos && f.age_seconds > stale_seconds;
        if (old_track || cut_short) files_->remove(f.name);
    }
    return load(name, key, frames_of(song), stop);
}

std::unique_ptr<PackedTrack> keep_track(const TrackCache* cache, std::string_view name, const Song& song,
                                        const std::atomic<bool>& stop, const PcmSink& heard,
                                        const PcmSink& opening) {
    // Whoever hears the track as it is made hears it once, even when it is made twice (the
    // disk failed after the making).
    std::size_t told = 0;
    const PcmSink tell = [&](const std::int16_t* pcm, std::size_t frames) {
        told += frames;
        if (heard) heard(pcm, frames);
    };
    if (cache) {
        try {
            const std::string key = TrackCache::key_of(name, song);
            if (auto kept = cache->load(name, key, frames_of(song), stop)) return kept;
            if (stop) return nullptr;
            if (cache->can_keep(name, key)) {
                if (auto made = cache->make(name, key, song, stop, tell, opening)) return made;
            } else if (cache->blocked(name, key)) {
                std::fprintf(stderr, "quorvex: a folder stands where %.*s is kept; playing it from memory\n",
                             static_cast<int>(name.size()), name.data());
            }
        } catch (const std::exception&) {
            // As below: the music never depends on the cache.
        }
        if (stop) return nullptr;
    }
    const bool told_before = told > 0;
    // Packed block by block as it is made: the plain samples are never all there.
    FlacTrack::Writer writer;
    const bool made = render_song(
        song, stop,
        [&](const std::int16_t* pcm, std::size_t frames) {
            writer.write(pcm, frames);
            if (!told_before) tell(pcm, frames);
        },
        Notes::as_needed, told_before ? PcmSink{} : opening);
    if (!made) return nullptr;
    return writer.finish();
}

}  // namespace quorvex
