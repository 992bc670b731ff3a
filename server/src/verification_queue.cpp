/*
 * Sorts posted jobs into lanes, one for each pair of board and player, and plays them on worker
 * threads. submit() puts a lane in ready_ when it gets its first job; work() takes the front lane,
 * plays its head without the lock, then puts the lane at the back if jobs remain. The lanes,
 * ready_ and both counts change together under mutex_.
 */
#include "verification_queue.h"

namespace quorvex::board {

VerificationQueue::VerificationQueue(int workers, int waiting_per_address, Check check, Done done)
    : waiting_per_address_(waiting_per_address), check_(std::move(check)), done_(std::move(done)) {
    for (int k = 0; k < workers; ++k) workers_.emplace_back([this] { work(); });
}

VerificationQueue::~VerificationQueue() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock, so a worker that has just found nothing to do cannot fall asleep
        // after the wake-up and miss it.
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

bool VerificationQueue::submit(VerifyJob job) {
    {
        const std::lock_guard lock(mutex_);
        int& mine = per_address_[job.address];
        // The count includes the job being played: with a limit of 3, one playing and two waiting
        // refuse a fourth. The lookup made a zero entry for a new address, which is taken out
        // again if it is refused.
        if (mine >= waiting_per_address_) {
            if (mine == 0) per_address_.erase(job.address);
            return false;
        }
        ++mine;
        ++total_;
        // Copied out before the job is moved into its lane.
        Lane lane{job.board, job.player};
        std::deque<VerifyJob>& jobs = lanes_[lane];
        jobs.push_back(std::move(job));
        // A lane already holding jobs is either ready or being played: it is not added twice.
        if (jobs.size() == 1) ready_.push_back(std::move(lane));
    }
    wake_.notify_one();
    return true;
}

int VerificationQueue::waiting(const std::string& address) const {
    const std::lock_guard lock(mutex_);
    const auto it = per_address_.find(address);
    return it == per_address_.end() ? 0 : it->second;
}

int VerificationQueue::waiting() const {
    const std::lock_guard lock(mutex_);
    return total_;
}

void VerificationQueue::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !ready_.empty(); });
        if (stopping_) return;
        const Lane lane = ready_.front();
        ready_.pop_front();
        // The head stays in its lane while it plays, so the lane is not made ready again.
        const VerifyJob& job = lanes_[lane].front();
        // `job` stays valid unlocked: submit() only appends to the deque, which leaves references
        // to its elements good, and no other worker has this lane.
        lock.unlock();
        const Verdict verdict = check_(job, stopping_);
        // Runs before the head is removed, so the lane's next job cannot start until this verdict
        // has been dealt with.
        if (!stopping_) done_(job, verdict);
        lock.lock();
        std::deque<VerifyJob>& jobs = lanes_[lane];
        if (--per_address_[jobs.front().address] == 0) per_address_.erase(jobs.front().address);
        --total_;
        jobs.pop_front();
        // Going to the back gives other lanes their turn: with one worker, lane A holding three
        // jobs and lane B one, the order is A, B, A, A.
        if (jobs.empty()) lanes_.erase(lane);
        else ready_.push_back(lane);
        if (!ready_.empty()) wake_.notify_one();
    }
}

}  // namespace quorvex::board
