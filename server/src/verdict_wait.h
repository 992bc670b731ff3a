#pragma once
// Posts waiting for their run's verdict. A post is answered with its verdict when that comes
// within the wait (two seconds), and otherwise as queued: its entry appears once its run is
// played. No request thread waits: each post leaves its answer here and its connection
// sleeps. The workers of this instance tell each verdict as they keep it; a verdict kept by
// another instance on the same database is found by asking the store, a few times a second.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "store.h"

namespace quorvex::board {

class VerdictWait {
public:
    using Clock = std::chrono::steady_clock;
    // The verdict, or nothing when the wait ran out (or the service stops) first. Called
    // exactly once per post, never with the waiter's lock held.
    using Answer = std::function<void(std::optional<RunOutcome> outcome)>;
    enum class Run {
        thread,  // a thread of its own asks the store and ends the waits that ran out
        by_hand  // look() alone does (for tests, with a clock of theirs)
    };

    explicit VerdictWait(const Store& store,
                         std::chrono::milliseconds wait = std::chrono::seconds(2),
                         Run run = Run::thread,
                         std::chrono::milliseconds look_every = std::chrono::milliseconds(20));
    ~VerdictWait();
    VerdictWait(const VerdictWait&) = delete;
    VerdictWait& operator=(const VerdictWait&) = delete;

    // The post of `job`, queued at `now`, waits for its verdict.
    void wait(std::int64_t job, Clock::time_point now, Answer answer);
    // A verdict kept by this instance's workers.
    void judged(std::int64_t job, const RunOutcome& outcome);
    // Asks the store for the verdicts still awaited and ends the waits past their time.
    void look(Clock::time_point now);
    // Answers every waiting post as queued, and any later one at once.
    void stop();
    [[nodiscard]] std::size_t waiting() const;

private:
    struct Waiting {
        Clock::time_point until;
        Answer answer;
    };
    void loop();

    const Store& store_;
    std::chrono::milliseconds wait_;
    std::chrono::milliseconds look_every_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::int64_t, Waiting> waiting_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace quorvex::board
