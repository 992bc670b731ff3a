/*
 * Keeps the answer callback of each posted job in a map until judged(), look() or stop() takes it
 * out. The entry is removed under mutex_ and the callback runs after the lock is released, so
 * whichever removes it is the one that answers. In thread mode loop() calls look() at intervals
 * until stop() ends it.
 */
#include "verdict_wait.h"

#include <vector>

namespace quorvex::board {

VerdictWait::VerdictWait(const Store& store, std::chrono::milliseconds wait, Run run,
                         std::chrono::milliseconds look_every)
    : store_(store), wait_(wait), look_every_(look_every) {
    // Started in the body, when the mutex, the map and stopping_ that loop() uses are already
    // built.
    if (run == Run::thread) thread_ = std::thread([this] { loop(); });
}

VerdictWait::~VerdictWait() { stop(); }

void VerdictWait::wait(std::int64_t job, Clock::time_point now, Answer answer) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            // A second wait for the same job would replace the first callback uncalled, so a job
            // id may wait once at a time.
            waiting_[job] = {now + wait_, std::move(answer)};
            return;
        }
    }
    // After stop() has emptied the map nothing would end a new wait, so the post is answered here,
    // on the caller's thread.
    answer(std::nullopt);
}

void VerdictWait::judged(std::int64_t job, const RunOutcome& outcome) {
    Answer answer;
    {
        std::lock_guard lock(mutex_);
        const auto it = waiting_.find(job);
        if (it == waiting_.end()) return;  // answered already, or posted to another instance
        answer = std::move(it->second.answer);
        waiting_.erase(it);
    }
    answer(outcome);
}

void VerdictWait::look(Clock::time_point now) {
    std::vector<std::int64_t> jobs;
    {
        std::lock_guard lock(mutex_);
        // Only the ids are copied, so wait() and judged() are not held up while the store is
        // asked. This pass also finds a verdict kept before its post reached wait().
        for (const auto& [job, w] : waiting_) jobs.push_back(job);
    }
    std::map<std::int64_t, RunOutcome> found;
    for (const std::int64_t job : jobs) {
        try {
            if (auto outcome = store_.outcome_of(job)) found.emplace(job, std::move(*outcome));
        } catch (const std::exception&) {
            // The database did not answer: the post waits on, or is answered as queued.
        }
    }
    std::vector<std::pair<Answer, std::optional<RunOutcome>>> answers;
    {
        std::lock_guard lock(mutex_);
        // The map may have changed since the ids were copied: a job judged meanwhile is gone, and
        // a new one has no entry in `found` and stays until its time. A verdict found wins over a
        // wait that has run out.
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            const auto verdict = found.find(it->first);
            if (verdict != found.end()) {
                answers.emplace_back(std::move(it->second.answer), verdict->second);
            } else if (now >= it->second.until) {
                answers.emplace_back(std::move(it->second.answer), std::nullopt);
            } else {
                ++it;
                continue;
            }
            it = waiting_.erase(it);
        }
    }
    for (auto& [answer, outcome] : answers) answer(std::move(outcome));
}

void VerdictWait::stop() {
    std::map<std::int64_t, Waiting> left;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Emptied under the lock, so a look() or judged() still running finds nothing left to
        // answer twice. A second stop(), as from the destructor, finds an empty map and no thread
        // to join.
        left.swap(waiting_);
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    for (auto& [job, w] : left) w.answer(std::nullopt);
}

std::size_t VerdictWait::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

void VerdictWait::loop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, look_every_, [&] { return stopping_; });
        if (stopping_) return;
        if (waiting_.empty()) continue;
        // look() takes the same mutex, which is not recursive, so it must be free here.
        lock.unlock();
        look(Clock::now());
        lock.lock();
    }
}

}  // namespace quorvex::board
