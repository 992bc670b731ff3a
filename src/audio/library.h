#pragma once
// The game's music and sound effects, made by code while the game starts, or read from the
// music kept on disk by an earlier start. They are made in the order the game needs them:
// the menu's track first, then the effects, then the modes' tracks; a track the game asks
// for while it is not made yet is made next. A track is made from its opening on and can be
// heard as soon as its first block is made. Until a piece is made its name reads as not
// there yet; the platform starts it as soon as it is.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/cache_files.h"
#include "platform/sound_data.h"

namespace quorvex {

class AudioLibrary final : public SoundBank {
public:
    // How finished tracks are kept: as plain samples (`track`), or packed without loss
    // (`packed_track`), the same samples in about half the room, or packed in files kept
    // between starts in `cache` and played from there, which the game does; a track the
    // disk fails for is kept packed in memory. While a track is made, `packed_track` gives
    // what is made of it so far.
    enum class Keep : std::uint8_t { samples, packed, cached };
    // Told of every block made, with the name of its track and how many of its frames are
    // made now, on the thread that makes it.
    using Watcher = std::function<void(std::string_view track, std::size_t frames_made)>;

    // With `background` false everything is made before the constructor returns.
    explicit AudioLibrary(bool background = true, Keep keep = Keep::samples, CacheFiles* cache = nullptr,
                          Watcher watcher = {});
    ~AudioLibrary() override;
    AudioLibrary(const AudioLibrary&) = delete;
    AudioLibrary& operator=(const AudioLibrary&) = delete;

    [[nodiscard]] const SoundData* track(std::string_view name) const override;
    [[nodiscard]] const SoundData* sound(std::string_view name) const override;
    [[nodiscard]] double track_seconds(std::string_view name) const override;
    [[nodiscard]] const PackedTrack* packed_track(std::string_view name) const override;
    void want(std::string_view name) const override;

    // Blocks until every piece is made (or could not be).
    void wait() const;

    // In the order they are made when nothing is asked for.
    static const std::vector<std::string_view>& track_names();
    static const std::vector<std::string_view>& sound_names();

private:
    struct Entry;
    struct Job;
    const Entry* find(std::string_view name, bool is_track) const;
    void run(std::size_t job);
    void make(Entry& e, std::size_t job);
    // Where a job that makes a track may give way to another that is needed more; false
    // once `stop_` came.
    bool take_turn(std::size_t job);
    // The job to run now (under `mutex_`): the one making the track asked for, unless it is
    // done, else the first one not done.
    [[nodiscard]] std::size_t choose() const;

    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<std::unique_ptr<Job>> jobs_;  // in the order they are made
    Watcher watcher_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable std::size_t wanted_ = SIZE_MAX;  // the job asked for last
    std::size_t turn_ = 0;                   // the job that may run
    bool background_ = true;
    std::vector<std::thread> workers_;
};

}  // namespace quorvex
