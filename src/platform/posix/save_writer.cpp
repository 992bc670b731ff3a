/*
 * Runs queued file writings and tasks one at a time on a single thread. Callers queue under the
 * mutex and wake that thread, which takes the entry due next, runs it unlocked and then signals
 * those who wait. Files and tasks draw their order numbers from one counter, which is how a task
 * keeps its place among the files.
 */
#include "platform/posix/save_writer.h"

#include <algorithm>
#include <utility>

namespace quorvex {

SaveWriter::SaveWriter() : thread_([this] { run(); }) {}

SaveWriter::~SaveWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SaveWriter::hand(const std::string& name, Write write, std::uint64_t ticket) {
    {
        const std::lock_guard lock(mutex_);
        // A replaced writing also takes the new order number, so the file moves to the back and
        // the older ticket gets no outcome.
        waiting_.insert_or_assign(name, Job{std::move(write), ticket, ++handed_});
    }
    wake_.notify_one();
}

void SaveWriter::after(std::function<void()> task) {
    {
        const std::lock_guard lock(mutex_);
        tasks_.push_back(Task{std::move(task), ++handed_});
    }
    wake_.notify_one();
}

// Call with the mutex held. With a task at order 3, a file waiting at 2 holds it back, while one
// at 4 does not.
bool SaveWriter::task_due() const {
    if (tasks_.empty()) return false;
    const std::uint64_t mark = tasks_.front().order;
    return std::none_of(waiting_.begin(), waiting_.end(), [mark](const auto& w) { return w.second.order < mark; });
}

std::vector<SaveWriter::Outcome> SaveWriter::take_outcomes() {
    const std::lock_guard lock(mutex_);
    return std::exchange(outcomes_, {});
}

void SaveWriter::drain() {
    std::unique_lock lock(mutex_);
    // Never call this from a writing or a task: it would wait for its own end.
    done_.wait(lock, [this] { return waiting_.empty() && tasks_.empty() && writing_.empty() && !tasking_; });
}

void SaveWriter::wait_for(std::string_view name) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return waiting_.find(name) == waiting_.end() && writing_ != name; });
}

void SaveWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Stopping waits for the queue to run dry: what the game handed is never dropped.
        wake_.wait(lock, [this] { return stopping_ || !waiting_.empty() || !tasks_.empty(); });
        if (waiting_.empty() && tasks_.empty()) return;
        if (task_due()) {
            Task task = std::move(tasks_.front());
            tasks_.pop_front();
            tasking_ = true;
            lock.unlock();
            task.run();
            lock.lock();
            tasking_ = false;
            done_.notify_all();
            continue;
        }
        // The file handed first.
        auto first = std::min_element(waiting_.begin(), waiting_.end(),
                                      [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
        // Set before the entry leaves the map and the lock is released, so wait_for sees the file
        // in one place or the other.
        writing_ = first->first;
        Job job = std::move(first->second);
        waiting_.erase(first);
        lock.unlock();
        Outcome done{writing_, job.ticket, false, {}};
        done.ok = job.write(done.why);
        lock.lock();
        writing_.clear();
        outcomes_.push_back(std::move(done));
        done_.notify_all();
    }
}

}  // namespace quorvex
