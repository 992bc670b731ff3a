#pragma once
// The worker threads that play posted runs back. A run waits in the store until a worker of
// any instance on the same database claims it, plays it headless by the game's own rules
// and keeps the verdict; playing an hour of Endless takes seconds of a core, so it never
// runs on a thread that reads requests.
//
// An idle worker sleeps until this instance queues a run (wake()), and looks in the store
// now and then on its own for runs that other instances queued. A stop ends the runs being
// played at once and judges none of them: they go back to wait, first in their lanes, and
// are played at the next start or by another instance.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "ready_boards.h"
#include "runner/run_check.h"
#include "store.h"

namespace quorvex::board {

// Plays one posted run; a false from `keep_going` ends it unjudged ("stopped").
using RunCheck = std::function<RunVerdict(const PostedRun& run, const KeepGoing& keep_going)>;
// The game's own check with its processor budget: a second and 500 us a frame.
[[nodiscard]] RunVerdict check_by_the_rules(const PostedRun& run, const KeepGoing& keep_going);

struct VerifierSettings {
    int workers = 1;  // 0: no threads; run_waiting() plays the runs on the caller's thread
    // How long a claimed run is this instance's: longer than the budget of the longest run
    // (a day of frames at 500 us, some 22 minutes), so that no run is played twice at once.
    std::chrono::milliseconds lease = std::chrono::minutes(30);
    // How often an idle worker looks for runs that other instances queued.
    std::chrono::milliseconds look_every = std::chrono::seconds(1);
};

class RunVerifiers {
public:
    // Told of each verdict kept, on the worker that reached it.
    using Judged = std::function<void(std::int64_t job, const RunOutcome& outcome)>;

    RunVerifiers(Store& store, ReadyBoards& ready, VerifierSettings settings, Judged judged,
                 RunCheck check = check_by_the_rules);
    ~RunVerifiers();
    RunVerifiers(const RunVerifiers&) = delete;
    RunVerifiers& operator=(const RunVerifiers&) = delete;

    // A run was queued here: an idle worker takes it now rather than at its next look.
    void wake();
    // Plays every run ready in the store, one after another on this thread; how many.
    std::size_t run_waiting();
    // Ends the runs being played (unjudged) and the workers; returns once they are gone.
    void stop();

private:
    // Claims one ready run, plays it and keeps its verdict; false when none was ready.
    bool play_one();
    void work();
    [[nodiscard]] RunOutcome judge(const RunPost& post);

    Store& store_;
    ReadyBoards& ready_;
    VerifierSettings settings_;
    Judged judged_;
    RunCheck check_;
    std::map<std::int64_t, const ModeInfo*> mode_of_board_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> unreachable_{false};  // the store failed and has not answered since
    std::mutex mutex_;
    std::condition_variable wake_;
    std::uint64_t wakes_ = 0;  // counted, so a wake while every worker plays is not lost
    std::vector<std::thread> workers_;
};

}  // namespace quorvex::board
