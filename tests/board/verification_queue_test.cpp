// Posted runs are played on workers of their own: one player's posts to a board in order and
// one at a time, other players' beside them, a few waiting per address, and a stop that
// does not wait for an hour of Endless to finish.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "verification_queue.h"

namespace quorvex::board {
namespace {

using namespace std::chrono_literals;

// A door the checks wait at until the test opens it. The waits end long before a stuck
// queue would be noticed any other way; they bound a hang, they time nothing.
class Door {
public:
    void open() {
        {
            const std::lock_guard lock(m_);
            open_ = true;
        }
        cv_.notify_all();
    }
    bool wait() {
        std::unique_lock lock(m_);
        return cv_.wait_for(lock, 30s, [this] { return open_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

VerifyJob job(std::string address, std::int64_t board, std::string player, std::int64_t score) {
    return VerifyJob{std::move(address), board, "endless", std::move(player), score, "records"};
}

TEST(VerificationQueue, OnePlayersPostsToABoardArePlayedInOrderAndNeverTwoAtOnce) {
    std::mutex m;
    std::vector<std::int64_t> judged;
    std::atomic<int> playing_now = 0, most_at_once = 0;
    {
        VerificationQueue queue(
            4, 8,
            [&](const VerifyJob&, const std::atomic<bool>&) {
                const int now = ++playing_now;
                for (int seen = most_at_once; now > seen && !most_at_once.compare_exchange_weak(seen, now);) {}
                std::this_thread::sleep_for(2ms);  // room for a second worker to barge in
                --playing_now;
                return Verdict{true, ""};
            },
            [&](const VerifyJob& j, const Verdict&) {
                const std::lock_guard lock(m);
                judged.push_back(j.score);
            });
        for (std::int64_t score : {50, 10, 40, 30, 20, 60}) ASSERT_TRUE(queue.submit(job("a", 1, "Ann", score)));
        while (queue.waiting() > 0) std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(judged, (std::vector<std::int64_t>{50, 10, 40, 30, 20, 60}));
    EXPECT_EQ(most_at_once, 1);
}

TEST(VerificationQueue, OtherPlayersAndOtherBoardsArePlayedBesideIt) {
    // Each check waits for the next to have started: played one after another, the first
    // would wait in vain.
    Door second_started, third_started;
    std::atomic<int> accepted = 0;
    {
        VerificationQueue queue(
            3, 4,
            [&](const VerifyJob& j, const std::atomic<bool>&) {
                if (j.player == "Ann" && j.board == 1) return Verdict{second_started.wait(), ""};
                if (j.player == "Bob") {
                    second_started.open();
                    return Verdict{third_started.wait(), ""};
                }
                third_started.open();
                return Verdict{true, ""};
            },
            [&](const VerifyJob&, const Verdict& v) { accepted += v.accepted ? 1 : 0; });
        ASSERT_TRUE(queue.submit(job("a", 1, "Ann", 10)));
        ASSERT_TRUE(queue.submit(job("b", 1, "Bob", 10)));
        ASSERT_TRUE(queue.submit(job("a", 2, "Ann", 10)));  // the same player on another board
        while (queue.waiting() > 0) std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(accepted, 3);
}

TEST(VerificationQueue, AnAddressMayHaveAFewPostsWaitingAndNoMore) {
    Door release;
    std::atomic<int> judged = 0;
    VerificationQueue queue(
        2, 4, [&](const VerifyJob&, const std::atomic<bool>&) { return Verdict{release.wait(), ""}; },
        [&](const VerifyJob&, const Verdict&) { ++judged; });
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(queue.submit(job("10.0.0.1", 1, std::to_string(k) + "P", 10))) << k;
    EXPECT_FALSE(queue.submit(job("10.0.0.1", 1, "P9", 10)));  // waiting and playing both count
    EXPECT_EQ(queue.waiting("10.0.0.1"), 4);
    EXPECT_TRUE(queue.submit(job("10.0.0.2", 1, "Q", 10)));
    release.open();
    while (queue.waiting() > 0) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(judged, 5);
    EXPECT_EQ(queue.waiting("10.0.0.1"), 0);
    EXPECT_TRUE(queue.submit(job("10.0.0.1", 1, "P9", 10)));  // judged posts make room again
}

TEST(VerificationQueue, AStopGivesUpTheRunsBeingPlayedAndJudgesNothingMore) {
    Door started;
    std::atomic<int> judged = 0;
    {
        VerificationQueue queue(
            1, 4,
            [&](const VerifyJob&, const std::atomic<bool>& stop) {
                started.open();
                while (!stop) std::this_thread::sleep_for(1ms);  // a run that would go on for ever
                return Verdict{true, ""};
            },
            [&](const VerifyJob&, const Verdict&) { ++judged; });
        ASSERT_TRUE(queue.submit(job("a", 1, "Ann", 10)));
        ASSERT_TRUE(queue.submit(job("a", 1, "Bob", 10)));
        ASSERT_TRUE(started.wait());
    }  // the destructor returning at all is the point
    EXPECT_EQ(judged, 0);
}

}  // namespace
}  // namespace quorvex::board
