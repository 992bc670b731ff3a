/*
 * Finds or makes the address's bucket, refills it for the time passed and takes one token;
 * buckets_ and recent_ change together under the mutex so that they hold the same addresses.
 */
#include "flood_gate.h"

#include <algorithm>

namespace quorvex::board {

bool FloodGate::admit(const std::string& address, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto it = buckets_.find(address);
    if (it == buckets_.end()) {
        if (buckets_.size() >= limits_.addresses && !recent_.empty()) {
            buckets_.erase(recent_.back());
            recent_.pop_back();
        }
        recent_.push_front(address);
        it = buckets_.emplace(address, Bucket{limits_.burst, now, recent_.begin()}).first;
    } else {
        // Splicing moves the node without invalidating the iterator kept in the bucket.
        recent_.splice(recent_.begin(), recent_, it->second.age);
        const double seconds = std::chrono::duration<double>(now - it->second.last).count();
        // At rate 2, half a second restores one token.
        if (seconds > 0)
            it->second.tokens = std::min(limits_.burst, it->second.tokens + seconds * limits_.rate);
        it->second.last = std::max(it->second.last, now);
    }
    if (it->second.tokens < 1) return false;
    it->second.tokens -= 1;
    return true;
}

std::size_t FloodGate::remembered() const {
    std::lock_guard lock(mutex_);
    return buckets_.size();
}

}  // namespace quorvex::board
