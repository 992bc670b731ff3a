#pragma once
// The finished music kept on disk between starts. The tracks come out the same at every
// start, and making them takes seconds and, while it lasts, tens of megabytes: a start that
// finds them made reads them instead, and plays them from the file, a little at a time.
// Each file is named by a fingerprint of everything that makes its track (the notes, the
// synthesis code, the compiler and the packing library), checked sample for sample when it
// is read, written whole or not at all. Whatever goes wrong with the disk, the caller makes
// the track in memory as before: the music never depends on the cache.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "audio/song.h"
#include "platform/sound_data.h"

namespace quorvex {

class TrackCache {
public:
    // An empty directory: no cache (every load misses, every store fails).
    explicit TrackCache(std::string directory) : dir_(std::move(directory)) {}

    // $XDG_CACHE_HOME/quorvex, or ~/.cache/quorvex; empty when neither can be told.
    [[nodiscard]] static std::string default_directory();
    // The fingerprint of the track `name` made from `song`.
    [[nodiscard]] static std::string key_of(std::string_view name, const Song& song);

    [[nodiscard]] const std::string& directory() const { return dir_; }
    // Where the track of that name and fingerprint is kept.
    [[nodiscard]] std::string path_of(std::string_view name, const std::string& key) const;
    // The kept track, checked; null when it is not there or not whole (a damaged file is
    // removed, so the next start makes it again).
    [[nodiscard]] std::unique_ptr<PackedTrack> load(std::string_view name, const std::string& key,
                                                    std::size_t frames) const;
    // Makes the track straight into its file and plays it from there; null when `stop` came
    // or the file could not be written whole (nothing is then left behind). Older files of
    // the same track are removed.
    [[nodiscard]] std::unique_ptr<PackedTrack> make(std::string_view name, const std::string& key,
                                                    const Song& song, const std::atomic<bool>& stop) const;

private:
    std::string dir_;
};

// The track `name` made from `song`: read from `cache` when it is kept there, else made into
// it, else (no cache, or the disk let it down) made again and packed in memory. Null only
// when `stop` came.
[[nodiscard]] std::unique_ptr<PackedTrack> keep_track(const TrackCache* cache, std::string_view name,
                                                      const Song& song, const std::atomic<bool>& stop);

}  // namespace quorvex
