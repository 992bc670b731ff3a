#include "audio/library.h"

#include <cstdio>
#if defined(__linux__)
#include <sys/resource.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>

#include "audio/growing_track.h"
#include "audio/packed_track.h"
#include "audio/track_cache.h"
#include "audio/tracks.h"

namespace quorvex {

struct AudioLibrary::Entry {
    std::string_view name;
    bool is_track;
    double seconds;
    // Given the stop, and who hears the track as it is made: its frames, and a loop's
    // opening before them.
    std::function<SoundData(const std::atomic<bool>&, const PcmSink&, const PcmSink&)> make;
    std::function<std::unique_ptr<PackedTrack>(const std::atomic<bool>&, const PcmSink&, const PcmSink&)>
        make_packed;  // instead
    SoundData data;
    std::unique_ptr<PackedTrack> packed;
    std::unique_ptr<GrowingTrack> growing;  // a track's frames while it is made
    // Under the library's mutex: the track is heard while it is made (the menu's, and one
    // the game asked for before its making began; the others are only held once finished),
    // and its making has begun.
    bool heard_early = false;
    bool begun = false;
    std::atomic<bool> ready{false};
};

struct AudioLibrary::Job {
    std::vector<Entry*> entries;
    bool done = false;  // under the library's mutex
};

namespace {

struct TrackDef {
    std::string_view name;
    Song (*song)();
};
// The menu's track first: it is the one the player hears at once. The modes' follow in the
// order the menu offers them.
constexpr TrackDef tracks[] = {
    {"music_menu", menu_song},
    {"music_endless", endless_song},
    {"music_rush", rush_song},
    {"music_pacifism", pacifism_song},
};

// The workers give way to the game's own thread: the first menu frame must not wait for the
// music, the music may come a moment later. (On Linux a thread has a nice value of its own.)
void give_way() {
#if defined(__linux__)
    setpriority(PRIO_PROCESS, 0, 5);
#endif
}

std::size_t frames_in(double seconds) { return static_cast<std::size_t>(std::lround(seconds * synth::rate)); }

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

AudioLibrary::AudioLibrary(bool background, Keep keep, CacheFiles* cache_files, Watcher watcher)
    : watcher_(std::move(watcher)), background_(background) {
    std::shared_ptr<const TrackCache> cache;
    if (keep == Keep::cached) cache = std::make_shared<const TrackCache>(cache_files);
    auto add = [this](std::string_view name, bool is_track, double seconds) -> Entry& {
        auto e = std::make_unique<Entry>();
        e->name = name;
        e->is_track = is_track;
        e->seconds = seconds;
        entries_.push_back(std::move(e));
        return *entries_.back();
    };
    auto add_track = [&](const TrackDef def) {
        jobs_.push_back(std::make_unique<Job>());
        Entry& e = add(def.name, true, def.song().seconds());
        e.growing = std::make_unique<GrowingTrack>(frames_in(e.seconds), opening_frames(def.song()));
        if (keep == Keep::samples) {
            e.make = [def](const std::atomic<bool>& stop, const PcmSink& heard, const PcmSink& opening) {
                SoundData out;
                out.samples.reserve(2 * frames_in(def.song().seconds()));
                const bool made = render_song(
                    def.song(), stop,
                    [&](const std::int16_t* pcm, std::size_t frames) {
                        out.samples.insert(out.samples.end(), pcm, pcm + 2 * frames);
                        heard(pcm, frames);
                    },
                    Notes::all, opening);
                return made ? out : SoundData{};
            };
        } else {
            e.make_packed = [def, cache](const std::atomic<bool>& stop, const PcmSink& heard, const PcmSink& opening) {
                return keep_track(cache.get(), def.name, def.song(), stop, heard, opening);
            };
        }
        jobs_.back()->entries.push_back(&e);
    };
    add_track(tracks[0]);
    entries_.back()->heard_early = true;  // wanted at once
    // The effects next, before any arena can start.
    jobs_.push_back(std::make_unique<Job>());
    for (const std::string_view s : sound_names()) {
        Entry& e = add(s, false, 0);
        e.make = [s](const std::atomic<bool>&, const PcmSink&, const PcmSink&) { return render_effect(s); };
        jobs_.back()->entries.push_back(&e);
    }
    for (std::size_t k = 1; k < std::size(tracks); ++k) add_track(tracks[k]);
    if (!background) {
        for (std::size_t j = 0; j < jobs_.size(); ++j) {
            turn_ = j;
            run(j);
        }
        return;
    }
    // A worker for each job, of which one runs at a time: every oscillator, envelope and
    // filter of the synthesis library enters itself into one list that the library shares
    // between all of them, and the echo and the reverb of a track are such objects too. A
    // job gives way only between two blocks of its track, to the one asked for.
    for (std::size_t j = 0; j < jobs_.size(); ++j)
        workers_.emplace_back([this, j] {
            give_way();
            run(j);
        });
}

AudioLibrary::~AudioLibrary() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        changed_.notify_all();
    }
    for (auto& w : workers_) w.join();
}

std::size_t AudioLibrary::choose() const {
    if (wanted_ < jobs_.size() && !jobs_[wanted_]->done) return wanted_;
    for (std::size_t j = 0; j < jobs_.size(); ++j)
        if (!jobs_[j]->done) return j;
    return jobs_.size();
}

bool AudioLibrary::take_turn(std::size_t job) {
    if (!background_) return !stop_;
    std::unique_lock lock(mutex_);
    if (const std::size_t next = choose(); next != job) {
        turn_ = next;
        changed_.notify_all();
        changed_.wait(lock, [&] { return stop_ || turn_ == job; });
    }
    return !stop_;
}

void AudioLibrary::run(std::size_t job) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || turn_ == job; });
    }
    for (Entry* e : jobs_[job]->entries) {
        if (stop_) break;
        make(*e, job);
    }
    const std::lock_guard lock(mutex_);
    jobs_[job]->done = true;
    turn_ = choose();
    changed_.notify_all();
}

void AudioLibrary::make(Entry& e, std::size_t job) {
    // Each block of a track can be heard as soon as it is made, a loop's opening before the
    // rest; between two blocks the making may give way to a track the game has asked for
    // meanwhile.
    bool early = false;
    {
        const std::lock_guard lock(mutex_);
        e.begun = true;
        early = e.heard_early;
    }
    std::size_t opening_at = 0, frames_at = 0;
    // A track nobody asked for yet is not held while it is made (only once finished, packed):
    // its blocks are only counted.
    auto count = [&](std::size_t, const std::int16_t*, std::size_t frames) {
        frames_at += frames;
        if (watcher_) watcher_(e.name, frames_at);
        take_turn(job);
    };
    auto hear = [&](std::size_t& at, const std::int16_t* pcm, std::size_t frames) {
        // Of the loop itself, only what comes after its opening.
        const std::size_t made = e.growing->frames_made();
        const std::size_t skip = made > at ? std::min(frames, made - at) : 0;
        at += frames;
        if (skip == frames) return;
        e.growing->add(pcm + 2 * skip, frames - skip);
        if (watcher_) watcher_(e.name, e.growing->frames_made());
        take_turn(job);
    };
    const PcmSink opening = early ? PcmSink([&](const std::int16_t* pcm, std::size_t frames) {
        hear(opening_at, pcm, frames);
    })
                                  : PcmSink{};
    const PcmSink heard = [&](const std::int16_t* pcm, std::size_t frames) {
        if (early) hear(frames_at, pcm, frames);
        else count(0, pcm, frames);
    };
    try {
        if (e.make_packed) e.packed = e.make_packed(stop_, heard, opening);
        else e.data = e.make(stop_, heard, opening);
    } catch (const std::exception& ex) {
        e.data = {};
        e.packed.reset();
        std::fprintf(stderr, "quorvex: could not make the sound %.*s (%s); playing without it\n",
                     static_cast<int>(e.name.size()), e.name.data(), ex.what());
    }
    if (stop_) return;
    // An empty result counts as made: the name stays silent for good.
    e.ready.store(true, std::memory_order_release);
    // What was heard while it was made goes once nothing plays it any more.
    if (e.growing) e.growing->let_go();
#if defined(__GLIBC__)
    // The notes a track was made of are freed now, but the C library would keep most of
    // their pages for itself: give them back, the game never needs that much again.
    malloc_trim(0);
#endif
}

void AudioLibrary::want(std::string_view name) const {
    for (std::size_t j = 0; j < jobs_.size(); ++j)
        for (Entry* e : jobs_[j]->entries)
            if (e->is_track && e->name == name) {
                const std::lock_guard lock(mutex_);
                wanted_ = j;
                // Not begun yet: it is heard while it is made.
                if (!e->begun) e->heard_early = true;
                return;
            }
}

void AudioLibrary::wait() const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] {
        return stop_ || std::all_of(jobs_.begin(), jobs_.end(), [](const auto& j) { return j->done; });
    });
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
    if (!e) return nullptr;
    if (e->ready.load(std::memory_order_acquire)) return e->packed.get();
    // Being made: what is made so far, once there is something.
    return e->growing->frames_made() > 0 ? e->growing.get() : nullptr;
}

double AudioLibrary::track_seconds(std::string_view name) const {
    const Entry* e = find(name, true);
    return e ? e->seconds : 0;
}

}  // namespace quorvex
