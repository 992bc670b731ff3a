#pragma once
// The game's music and sound effects, made by code on a worker thread while the game starts:
// the menu track first, then the effects, then the modes' tracks. Until a piece is made its
// name reads as not there yet; the platform starts it as soon as it is.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/sound_data.h"

namespace quorvex {

class AudioLibrary final : public SoundBank {
public:
    // How finished tracks are kept: as plain samples (`track`), or packed without loss
    // (`packed_track`), the same samples in about half the room, or packed in files kept
    // between starts (in `cache_dir`, by default TrackCache::default_directory()) and played
    // from there, which the game does; a track the disk fails for is kept packed in memory.
    enum class Keep : std::uint8_t { samples, packed, cached };

    // With `background` false everything is made before the constructor returns.
    explicit AudioLibrary(bool background = true, Keep keep = Keep::samples, std::string cache_dir = {});
    ~AudioLibrary() override;
    AudioLibrary(const AudioLibrary&) = delete;
    AudioLibrary& operator=(const AudioLibrary&) = delete;

    [[nodiscard]] const SoundData* track(std::string_view name) const override;
    [[nodiscard]] const SoundData* sound(std::string_view name) const override;
    [[nodiscard]] double track_seconds(std::string_view name) const override;
    [[nodiscard]] const PackedTrack* packed_track(std::string_view name) const override;

    // Blocks until every piece is made (or could not be).
    void wait() const;

    static const std::vector<std::string_view>& track_names();
    static const std::vector<std::string_view>& sound_names();

private:
    struct Entry;
    const Entry* find(std::string_view name, bool is_track) const;
    void work();

    std::vector<std::unique_ptr<Entry>> entries_;  // in the order they are made
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable done_;
    std::atomic<std::size_t> next_{0};  // the next entry a worker takes up
    int working_ = 0;
    std::vector<std::thread> workers_;
};

}  // namespace quorvex
