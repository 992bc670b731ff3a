/*
 * One mutex guards the queue, keyed by file name, the name being written and the outcomes. hand()
 * queues a job and wakes the thread, which takes jobs in name order, not in the order handed.
 * Outcomes pile up until take_outcomes() collects them.
 */
#include "platform/posix/save_writer.h"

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
        waiting_.insert_or_assign(name, Job{std::move(write), ticket});
    }
    wake_.notify_one();
}

std::vector<SaveWriter::Outcome> SaveWriter::take_outcomes() {
    const std::lock_guard lock(mutex_);
    return std::exchange(outcomes_, {});
}

void SaveWriter::drain() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return waiting_.empty() && writing_.empty(); });
}

void SaveWriter::wait_for(std::string_view name) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return waiting_.find(name) == waiting_.end() && writing_ != name; });
}

void SaveWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Stopping waits for the queue to run dry: what the game handed is never dropped.
        wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        auto first = waiting_.begin();
        writing_ = first->first;
        Job job = std::move(first->second);
        waiting_.erase(first);
        // Released for the write, so hand() and take_outcomes() need not wait for the disk;
        // writing_ still tells drain() and wait_for() that this file is unfinished.
        lock.unlock();
        Outcome done{writing_, job.ticket, false, {}};
        done.ok = job.write(done.why);
        lock.lock();
        // Done under the same lock as the outcome, so whoever done_ wakes finds it recorded.
        writing_.clear();
        outcomes_.push_back(std::move(done));
        done_.notify_all();
    }
}

}  // namespace quorvex
