/*
 * Runs one worker thread that makes pictures before they are drawn. `want` and `want_turn` put
 * jobs into `queue_`, `work` makes them one at a time with the lock released and stores them in
 * `made_`, and `take` moves a finished one out to the caller. `mutex_` guards all of that state.
 * `changed_` serves new jobs, dropped jobs, finished pictures and the stop alike, so each waiter
 * checks its own condition again.
 */
#include "platform/sdl/stretch_ahead.h"

#include <algorithm>

namespace quorvex {

std::size_t StretchAhead::Hash::operator()(const TurnedKey& k) const {
    std::size_t h = std::hash<const void*>{}(k.image);
    for (const int v : {k.frame, k.w, k.h, k.turn, (k.mirror_x ? 1 : 0) | (k.mirror_y ? 2 : 0), static_cast<int>(k.look)})
        h = h * 1000003u ^ static_cast<std::size_t>(v);
    return h;
}

StretchAhead::StretchAhead() : worker_([this] { work(); }) {}

StretchAhead::~StretchAhead() {
    {
        // Set under the lock, or the worker could test `stop_`, miss the notify and then sleep for
        // good, leaving `join` waiting.
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void StretchAhead::want(const TurnedKey& key, const Pixmap& source, double origin_x, double origin_y) {
    {
        const std::lock_guard lock(mutex_);
        // Steps of 0 mark a stretch: `work` stores it without looking in `turns_`, and the default
        // argument of `take` matches it.
        queue_.push_back(Job{key, 0, [&source, origin_x, origin_y, key] {
                                 return stretch_image(source, origin_x, origin_y, key.w, key.h, key.mirror_x,
                                                      key.mirror_y);
                             }});
    }
    changed_.notify_all();
}

void StretchAhead::want_turn(const TurnedKey& key, int steps, std::function<TurnedImage()> make) {
    {
        const std::lock_guard lock(mutex_);
        auto drop = [&](std::deque<TurnedKey>::iterator at) {
            const TurnedKey old = *at;
            std::erase_if(queue_, [&](const Job& j) { return j.key == old; });
            made_.erase(old);
            return turns_.erase(at);
        };
        // A sprite that asks often (one turning quickly) must not push out what one turning
        // slowly asked for many frames before it needs it: the cap is per image first.
        std::size_t same = 0;
        // Walks from the newest back and drops from the fourth turn of this image on, so three
        // stay and the new one makes four.
        for (auto it = turns_.end(); it != turns_.begin();) {
            --it;
            if (it->image == key.image && ++same >= kept_turns_per_image) it = drop(it);
        }
        turns_.push_back(key);
        // At the front, so of several turns waiting the one asked for last is made first.
        queue_.push_front(Job{key, steps, std::move(make)});
        while (turns_.size() > kept_turns) drop(turns_.begin());
    }
    changed_.notify_all();
}

bool StretchAhead::wanted(const TurnedKey& key) {
    const std::lock_guard lock(mutex_);
    return made_.contains(key) || (making_ && *making_ == key) ||
           std::any_of(queue_.begin(), queue_.end(), [&](const Job& j) { return j.key == key; });
}

std::optional<TurnedCache::Entry> StretchAhead::take(const TurnedKey& key, int steps) {
    std::unique_lock lock(mutex_);
    const auto queued = std::find_if(queue_.begin(), queue_.end(), [&](const Job& j) { return j.key == key; });
    if (queued != queue_.end()) {
        queue_.erase(queued);
        // `finish` may be waiting for the queue to empty, and this may have been its last job.
        changed_.notify_all();
        return std::nullopt;
    }
    // The wait gives up the lock, so the worker can store the picture; `made_` is searched only
    // afterwards.
    changed_.wait(lock, [&] { return !making_ || !(*making_ == key); });
    const auto it = made_.find(key);
    if (it == made_.end()) return std::nullopt;
    std::optional<TurnedCache::Entry> out;
    if (it->second.steps == steps) {
        out = std::move(it->second.entry);
        ++handed_over_;
    }
    made_.erase(it);
    return out;
}

std::uint64_t StretchAhead::handed_over() {
    const std::lock_guard lock(mutex_);
    return handed_over_;
}

void StretchAhead::finish() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: the last job leaves it before its picture is made.
    changed_.wait(lock, [&] { return stop_ || (queue_.empty() && !making_); });
}

void StretchAhead::forget() {
    {
        const std::lock_guard lock(mutex_);
        queue_.clear();
        made_.clear();
        // With its key gone from here, a turned picture still under way is thrown away by `work`
        // when it is done.
        turns_.clear();
    }
    changed_.notify_all();
}

void StretchAhead::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        const Job job = std::move(queue_.front());
        queue_.pop_front();
        // Set before the lock is released, so that `take` and `wanted` find the key here once it
        // has left the queue.
        making_ = job.key;
        lock.unlock();
        TurnedCache::Entry made = TurnedCache::entry_of(job.make());
        lock.lock();
        // A turn given up on while it was being made is not kept.
        if (job.steps == 0 || std::find(turns_.begin(), turns_.end(), job.key) != turns_.end())
            made_.insert_or_assign(job.key, Made{std::move(made), job.steps});
        making_.reset();
        changed_.notify_all();
    }
}

}  // namespace quorvex
