#pragma once
// Window-sized pictures made ahead on a thread of their own: the background layers at the
// scale of a screen that has not opened yet. Stretching the nebula to the window takes
// longer than a frame, so a screen whose background was first stretched when it opened
// (the arena, entered from the menu) showed its first frame late.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "platform/sdl/turned_cache.h"
#include "platform/sdl/turned_image.h"

namespace quorvex {

class StretchAhead {
public:
    static constexpr std::size_t kept_turns = 24, kept_turns_per_image = 4;

    StretchAhead();
    // Stops after the picture under way; what is left is never made.
    ~StretchAhead();
    StretchAhead(const StretchAhead&) = delete;
    StretchAhead& operator=(const StretchAhead&) = delete;

    // Makes `stretch_image(source, origin_x, origin_y, key.w, key.h, key.mirror_x,
    // key.mirror_y)` for `key`, after what was asked before. `source` must stay as it is
    // until the picture is taken or forgotten.
    void want(const TurnedKey& key, const Pixmap& source, double origin_x, double origin_y);
    // Makes `make()` for `key` (a turned picture) before any stretch still waiting: it is
    // wanted within a frame or two. Only the last few of these are kept, of each image and
    // in all: a guess that is never taken (a sprite that stopped turning, a blast that
    // ended) goes after a while.
    void want_turn(const TurnedKey& key, int steps, std::function<TurnedImage()> make);
    // The picture for `key` if it was wanted, as the cache holds it: waited for if it is
    // being made; if it has not been started, it is dropped and nothing comes back (the
    // caller makes it sooner).
    // A turned picture is handed over only if it was wanted with the same `steps` (the
    // angle's quantum it was turned by); otherwise it is dropped.
    std::optional<TurnedCache::Entry> take(const TurnedKey& key, int steps = 0);
    // Waits until everything wanted so far is made.
    void finish();
    // Drops everything not yet started and everything made but not taken.
    void forget();
    [[nodiscard]] bool wanted(const TurnedKey& key);
    // How many pictures `take` has handed over so far.
    [[nodiscard]] std::uint64_t handed_over();

private:
    struct Job {
        TurnedKey key;
        int steps = 0;
        std::function<TurnedImage()> make;
    };
    struct Made {
        TurnedCache::Entry entry;
        int steps = 0;
    };
    struct Hash {
        std::size_t operator()(const TurnedKey& k) const;
    };
    void work();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> queue_;
    std::optional<TurnedKey> making_;
    std::unordered_map<TurnedKey, Made, Hash> made_;
    std::deque<TurnedKey> turns_;  // the turned pictures wanted, oldest first
    std::uint64_t handed_over_ = 0;
    bool stop_ = false;
    std::thread worker_;  // last: it starts once everything above is there
};

}  // namespace quorvex
