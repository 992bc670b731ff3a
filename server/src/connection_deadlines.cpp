/*
 * Keeps one due time per connection under a single mutex; calls made as a request advances move or
 * suspend it, and a periodic sweep compares it with the caller's clock.
 */
#include "connection_deadlines.h"

#include <vector>

namespace quorvex::board {

std::uint64_t ConnectionDeadlines::open(int fd, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    // Ids are not reused, though the system reuses socket numbers, so a late call cannot touch a
    // newer connection.
    const std::uint64_t id = next_id_++;
    entries_.emplace(id, Entry{fd, now + limits_.head, true});
    return id;
}

void ConnectionDeadlines::set_due(std::uint64_t id, Clock::time_point due) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(id);
    if (it == entries_.end()) return;
    it->second.due = due;
    // Restarts the clock that working() stopped.
    it->second.timed = true;
}

void ConnectionDeadlines::head_read(std::uint64_t id, Clock::time_point now) {
    set_due(id, now + limits_.body);
}

void ConnectionDeadlines::answered(std::uint64_t id, Clock::time_point now) {
    set_due(id, now + limits_.head);
}

void ConnectionDeadlines::working(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    if (const auto it = entries_.find(id); it != entries_.end()) it->second.timed = false;
}

void ConnectionDeadlines::close(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    entries_.erase(id);
}

void ConnectionDeadlines::cut_overdue(Clock::time_point now, const std::function<void(int)>& cut) {
    std::lock_guard lock(mutex_);
    for (auto& [id, e] : entries_) {
        // Due counts as overdue: opened at 0 with a 10000 ms head limit, it is cut at 10000, not
        // 9999.
        if (!e.timed || now < e.due) continue;
        e.timed = false;
        // Runs with mutex_ held, so `cut` must not call back into this object: it would deadlock.
        cut(e.fd);
    }
}

std::size_t ConnectionDeadlines::open_count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace quorvex::board
