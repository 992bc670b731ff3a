#include "audio/library.h"

#include <cstdio>
#if defined(__linux__)
#include <sys/resource.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <exception>
#include <functional>

#include "audio/packed_track.h"
#include "audio/track_cache.h"
#include "audio/tracks.h"

namespace quorvex {

struct AudioLibrary::Entry {
    std::string_view name;
    bool is_track;
    double seconds;
    std::function<SoundData(const std::atomic<bool>&)> make;
    std::function<std::unique_ptr<PackedTrack>(const std::atomic<bool>&)> make_packed;  // instead
    SoundData data;
    std::unique_ptr<PackedTrack> packed;
    std::atomic<bool> ready{false};
};

namespace {

struct TrackDef {
    std::string_view name;
    Song (*song)();
};
// The menu's track first: it is the one the player hears at once. The others follow in the
// order that holds the least at once: a track is made from its notes, which take more room
// than the finished track, so the one whose notes take the most comes while the fewest
// finished ones are held, and the longest finished one comes last.
constexpr TrackDef tracks[] = {
    {"music_menu", menu_song},
    {"music_pacifism", pacifism_song},
    {"music_endless", endless_song},
    {"music_rush", rush_song},
};

// The workers give way to the game's own thread: the first menu frame must not wait for the
// music, the music may come a moment later. (On Linux a thread has a nice value of its own.)
void give_way() {
#if defined(__linux__)
    setpriority(PRIO_PROCESS, 0, 5);
#endif
}

}  // namespace

const std::vector<std::string_view>& AudioLibrary::track_names() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const TrackDef& t : tracks) out.push_back(t.name);
        return out;
    }();
    return names;
}

const std::vector<std::string_view>& AudioLibrary::sound_names() {
    static const std::vector<std::string_view> names{"scorecount", "newhighscore", "explosion", "chainexplosion",
                                                     "pickupmultiplier", "death", "respawn", "pickuppac"};
    return names;
}

AudioLibrary::AudioLibrary(bool background, Keep keep, std::string cache_dir) {
    std::shared_ptr<const TrackCache> cache;
    if (keep == Keep::cached)
        cache = std::make_shared<const TrackCache>(cache_dir.empty() ? TrackCache::default_directory()
                                                                     : std::move(cache_dir));
    auto add = [this](std::string_view name, bool is_track, double seconds,
                      std::function<SoundData(const std::atomic<bool>&)> make) {
        auto e = std::make_unique<Entry>();
        e->name = name;
        e->is_track = is_track;
        e->seconds = seconds;
        e->make = std::move(make);
        entries_.push_back(std::move(e));
    };
    auto add_track = [&](const TrackDef def) {
        add(def.name, true, def.song().seconds(), [def](const auto& stop) { return render_song(def.song(), stop); });
        if (keep != Keep::samples)
            entries_.back()->make_packed = [def, cache](const std::atomic<bool>& stop) {
                return keep_track(cache.get(), def.name, def.song(), stop);
            };
    };
    // The menu's track first: it is the one the player waits for.
    add_track(tracks[0]);
    for (const std::string_view s : sound_names())
        add(s, false, 0, [s](const auto&) { return render_effect(s); });
    for (std::size_t k = 1; k < std::size(tracks); ++k) add_track(tracks[k]);
    if (!background) {
        working_ = 1;
        work();
        return;
    }
    // One worker, which never holds up the game's own thread. Only one: every oscillator,
    // envelope and filter of the synthesis library enters itself into one list that the
    // library shares between all of them, unguarded, as it is made and taken away again, so
    // two threads making notes at once would tear that list apart.
    working_ = 1;
    workers_.emplace_back([this] {
        give_way();
        work();
    });
}

AudioLibrary::~AudioLibrary() {
    stop_ = true;
    for (auto& w : workers_) w.join();
}

void AudioLibrary::work() {
    for (std::size_t i = next_++; i < entries_.size() && !stop_; i = next_++) {
        Entry& e = *entries_[i];
        try {
            if (e.make_packed) e.packed = e.make_packed(stop_);
            else e.data = e.make(stop_);
        } catch (const std::exception& ex) {
            e.data = {};
            e.packed.reset();
            std::fprintf(stderr, "quorvex: could not make the sound %.*s (%s); playing without it\n",
                         static_cast<int>(e.name.size()), e.name.data(), ex.what());
        }
        if (stop_) break;
        // An empty result counts as made: the name stays silent for good.
        e.ready.store(true, std::memory_order_release);
#if defined(__GLIBC__)
        // The notes a track was made of are freed now, but the C library would keep most of
        // their pages for itself: give them back, the game never needs that much again.
        malloc_trim(0);
#endif
    }
    std::lock_guard lock(mutex_);
    --working_;
    done_.notify_all();
}

void AudioLibrary::wait() const {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return working_ == 0; });
}

const AudioLibrary::Entry* AudioLibrary::find(std::string_view name, bool is_track) const {
    for (const auto& e : entries_)
        if (e->is_track == is_track && e->name == name) return e.get();
    return nullptr;
}

const SoundData* AudioLibrary::track(std::string_view name) const {
    const Entry* e = find(name, true);
    if (!e || !e->ready.load(std::memory_order_acquire) || e->data.samples.empty()) return nullptr;
    return &e->data;
}

const SoundData* AudioLibrary::sound(std::string_view name) const {
    const Entry* e = find(name, false);
    if (!e || !e->ready.load(std::memory_order_acquire) || e->data.samples.empty()) return nullptr;
    return &e->data;
}

const PackedTrack* AudioLibrary::packed_track(std::string_view name) const {
    const Entry* e = find(name, true);
    if (!e || !e->ready.load(std::memory_order_acquire)) return nullptr;
    return e->packed.get();
}

double AudioLibrary::track_seconds(std::string_view name) const {
    const Entry* e = find(name, true);
    return e ? e->seconds : 0;
}

}  // namespace quorvex
