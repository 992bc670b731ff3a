/*
 * Queues posts and writes them to the store in groups, from a background thread or by a direct
 * call to commit_waiting. submit puts a post and its callback in the queue; loop wakes, spaces the
 * commits and calls commit_waiting, which takes a group out, stores it, refreshes the changed
 * boards and calls the callbacks. mutex_ guards the queue and the stopping flag, while
 * commit_mutex_ is held for a whole commit.
 */
#include "group_commit.h"

#include <cstdio>

namespace quorvex::board {

GroupCommit::GroupCommit(Store& store, ReadyBoards& ready, Run run,
                         std::chrono::microseconds interval, std::size_t max_group)
    : store_(store), ready_(ready), interval_(interval), max_group_(max_group) {
    if (run == Run::thread) thread_ = std::thread([this] { loop(); });
}

GroupCommit::~GroupCommit() { stop(); }

void GroupCommit::submit(PostRow row, Done done) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            queue_.push_back({std::move(row), std::move(done)});
            wake_.notify_one();
            return;
        }
    }
    // Reached only when stopping, so `done` has not been moved from; it runs outside the lock,
    // free to call back into this object.
    done(false);
}

std::size_t GroupCommit::waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

std::size_t GroupCommit::commit_waiting() {
    // Taken before mutex_, which is let go before the store is called, so submit need not wait for
    // a transaction.
    std::lock_guard commit(commit_mutex_);
    std::vector<Pending> group;
    {
        std::lock_guard lock(mutex_);
        if (queue_.size() <= max_group_) {
            group.swap(queue_);
        } else {
            const auto cut = queue_.begin() + static_cast<std::ptrdiff_t>(max_group_);
            group.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(cut));
            queue_.erase(queue_.begin(), cut);
        }
    }
    if (group.empty()) return 0;
    std::vector<PostRow> rows;
    rows.reserve(group.size());
    for (const auto& p : group) rows.push_back(p.row);
    bool kept = false;
    try {
        for (const std::int64_t board : store_.post_all(rows)) ready_.refresh(board);
        kept = true;
    } catch (const std::exception& e) {
        // Told once per failed group, without the players' names or anything of a request.
        std::fprintf(stderr, "quorvex-board: %zu posts not kept: %s\n", group.size(), e.what());
    }
    // Callbacks run with commit_mutex_ held: one that called commit_waiting or stop would
    // deadlock.
    for (auto& p : group) p.done(kept);
    return group.size();
}

void GroupCommit::loop() {
    // Backdated by one interval so that the first post is not delayed.
    auto last = std::chrono::steady_clock::now() - interval_;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and nothing left
        // A commit just made: gather what comes until the interval is over.
        const auto next = last + interval_;
        // Only stopping ends this wait early; new posts just join the queue. With an interval of
        // 2000 us, a post coming 700 us after the last commit started waits 1300 us more.
        if (!stopping_ && std::chrono::steady_clock::now() < next)
            wake_.wait_until(lock, next, [&] { return stopping_; });
        last = std::chrono::steady_clock::now();
        lock.unlock();
        commit_waiting();
        lock.lock();
    }
}

void GroupCommit::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && !thread_.joinable()) return;
        stopping_ = true;
        wake_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
    // Without a thread this loop does all the draining: 5000 posts at 4096 a group take two
    // commits, and a third call returns 0.
    while (commit_waiting() > 0) {
    }
}

}  // namespace quorvex::board
