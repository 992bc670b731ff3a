#include "platform/posix/save_writer.h"

#include <utility>

namespace quorvex {

SaveWriter::SaveWriter(Write write) : write_(std::move(write)), thread_([this] { run(); }) {}

SaveWriter::~SaveWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SaveWriter::hand(const std::string& name, std::string text, std::uint64_t ticket) {
    {
        const std::lock_guard lock(mutex_);
        waiting_.insert_or_assign(name, Job{std::move(text), ticket});
    }
    wake_.notify_one();
}

std::vector<SaveWriter::Outcome> SaveWriter::take_outcomes() {
    const std::lock_guard lock(mutex_);
    return std::exchange(outcomes_, {});
}

void SaveWriter::drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return waiting_.empty() && !writing_; });
}

void SaveWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Stopping waits for the queue to run dry: what the game handed is never dropped.
        wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        auto first = waiting_.begin();
        const std::string name = first->first;
        const Job job = std::move(first->second);
        waiting_.erase(first);
        writing_ = true;
        lock.unlock();
        Outcome done{name, job.ticket, false, {}};
        done.ok = write_(name, job.text, done.why);
        lock.lock();
        writing_ = false;
        outcomes_.push_back(std::move(done));
        if (waiting_.empty()) idle_.notify_all();
    }
}

}  // namespace quorvex
