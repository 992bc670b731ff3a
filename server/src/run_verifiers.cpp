#include "run_verifiers.h"

#include <cstdio>

namespace quorvex::board {

RunVerdict check_by_the_rules(const PostedRun& run, const KeepGoing& keep_going) {
    return check_posted_run(run, CheckBudget{}, keep_going);
}

RunVerifiers::RunVerifiers(Store& store, ReadyBoards& ready, VerifierSettings settings,
                           Judged judged, RunCheck check)
    : store_(store), ready_(ready), settings_(settings), judged_(std::move(judged)),
      check_(std::move(check)) {
    for (const Board& b : store_.boards()) mode_of_board_[b.id] = mode_by_id(b.mode_id);
    for (int i = 0; i < settings_.workers; ++i) workers_.emplace_back([this] { work(); });
}

RunVerifiers::~RunVerifiers() { stop(); }

void RunVerifiers::wake() {
    {
        std::lock_guard lock(mutex_);
        ++wakes_;
    }
    wake_.notify_one();
}

std::size_t RunVerifiers::run_waiting() {
    std::size_t played = 0;
    while (!stopping_ && play_one()) ++played;
    return played;
}

void RunVerifiers::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& w : workers_)
        if (w.joinable()) w.join();
}

RunOutcome RunVerifiers::judge(const RunPost& post) {
    const auto mode = mode_of_board_.find(post.board);
    if (mode == mode_of_board_.end() || !mode->second) return {false, "no such board"};
    const RunVerdict verdict = check_(PostedRun{mode->second, post.score, post.rules, post.replay},
                                      [this] { return !stopping_.load(); });
    return {verdict.accepted, verdict.reason};
}

bool RunVerifiers::play_one() {
    const std::optional<ClaimedRun> claimed = store_.claim_run(settings_.lease);
    if (!claimed) return false;
    const RunOutcome outcome = judge(claimed->post);
    // A run given up for the stop is no verdict: it goes back to wait, for the next start or
    // another instance (or, should the database not take it back now, for its lease to end).
    if (stopping_) {
        try {
            store_.release_run(claimed->job);
        } catch (const std::exception&) {
        }
        return true;
    }
    for (const std::int64_t board : store_.judge_run(claimed->job, outcome)) ready_.refresh(board);
    if (judged_) judged_(claimed->job, outcome);
    return true;
}

void RunVerifiers::work() {
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            seen = wakes_;
        }
        bool played = false;
        try {
            played = play_one();
            unreachable_ = false;
        } catch (const std::exception& e) {
            // The database did not answer: the run, if one was claimed, is played again
            // once its lease ends. Told once until it answers again; nothing of the post.
            if (!unreachable_.exchange(true))
                std::fprintf(stderr, "quorvex-board: the verifiers cannot reach the boards: %s\n",
                             e.what());
        }
        if (played) continue;
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, settings_.look_every, [&] { return stopping_ || wakes_ != seen; });
    }
}

}  // namespace quorvex::board
