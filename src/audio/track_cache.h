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
#include "platform/cache_files.h"
#include "platform/sound_data.h"

namespace quorvex {

class TrackCache {
public:
    // No folder (null): every load misses, every store fails.
    explicit TrackCache(CacheFiles* files) : files_(files) {}

    // The fingerprint of the track `name` made from `song`.
    [[nodiscard]] static std::string key_of(std::string_view name, const Song& song);
    // The name in the folder of the track of that name and fingerprint.
    [[nodiscard]] static std::string file_of(std::string_view name, const std::string& key);
    // The most bytes a kept track of `frames` frames can take (its samples unpacked, and
    // the packing's own bookkeeping): a larger file is not one of ours and is never read.
    [[nodiscard]] static std::size_t size_bound(std::size_t frames);

    // The kept track, checked; null when it is not there or not whole (a damaged file is
    // removed, so the next start makes it again), or when `stop` came while it was checked.
    [[nodiscard]] std::unique_ptr<PackedTrack> load(std::string_view name, const std::string& key,
                                                    std::size_t frames, const std::atomic<bool>& stop) const;
    // False when a folder stands where the track would be kept: it cannot be kept there, so
    // making it for the cache would only be making it twice.
    [[nodiscard]] bool can_keep(std::string_view name, const std::string& key) const;
    // A folder stands where the track would be kept.
    [[nodiscard]] bool blocked(std::string_view name, const std::string& key) const;
    // Makes the track straight into its file and plays it from there; null when `stop` came
    // or the file could not be written whole (nothing is then left behind). Older files of
    // the same track are removed. `heard`, if given, is handed every block as it is made,
    // and `opening` a loop's opening first (see render_song).
    [[nodiscard]] std::unique_ptr<PackedTrack> make(std::string_view name, const std::string& key,
                                                    const Song& song, const std::atomic<bool>& stop,
                                                    const PcmSink& heard = {}, const PcmSink& opening = {}) const;

private:
    CacheFiles* files_;
};

// The track `name` made from `song`: read from `cache` when it is kept there, else made into
// it, else (no cache, or the disk let it down) made again and packed in memory. Null only
// when `stop` came. `heard`, if given, is handed every block of a track that is made, as it
// is made (nothing of one read from the cache), and `opening` a loop's opening first.
[[nodiscard]] std::unique_ptr<PackedTrack> keep_track(const TrackCache* cache, std::string_view name,
                                                      const Song& song, const std::atomic<bool>& stop,
                                                      const PcmSink& heard = {}, const PcmSink& opening = {});

}  // namespace quorvex
