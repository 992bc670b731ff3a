#pragma once
// Posted runs waiting to be played back, and the worker threads that play them. Playing an
// hour of Endless takes seconds of a core, so it never runs on a thread that reads requests.
//
// A real best must not be lost for being busy: one player's posts to one board are played
// one at a time, in the order they came (a later, lower post must not overtake a higher
// one and be refused as worse), and an address may have a few posts waiting before it is
// turned away. Which post plays next is first come, first served across players.
#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quorvex::board {

struct VerifyJob {
    std::string address;  // who sent it, for the limit on waiting posts
    std::int64_t board = 0;
    std::string mode_id;
    std::string player;
    std::int64_t score = 0;
    std::string replay;  // the run's records, as posted (compressed)
};

struct Verdict {
    bool accepted = false;
    std::string reason;  // one line, for the poster, when refused
};

class VerificationQueue {
public:
    // Plays a job's run; gives up, with any verdict, once `stop` is set.
    using Check = std::function<Verdict(const VerifyJob&, const std::atomic<bool>& stop)>;
    using Done = std::function<void(const VerifyJob&, const Verdict&)>;

    // `done` hears every verdict, on the worker that reached it.
    VerificationQueue(int workers, int waiting_per_address, Check check, Done done);
    // Stops at once: the runs being played are given up and what waits is not judged
    // (`done` hears of neither).
    ~VerificationQueue();
    VerificationQueue(const VerificationQueue&) = delete;
    VerificationQueue& operator=(const VerificationQueue&) = delete;

    // False when the address already has its fill of posts waiting or playing.
    [[nodiscard]] bool submit(VerifyJob job);
    // Posts taken on and not yet judged, of one address and of all.
    [[nodiscard]] int waiting(const std::string& address) const;
    [[nodiscard]] int waiting() const;

private:
    using Lane = std::pair<std::int64_t, std::string>;  // board, player
    void work();

    const int waiting_per_address_;
    Check check_;
    Done done_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::map<Lane, std::deque<VerifyJob>> lanes_;  // each lane's head plays first
    std::deque<Lane> ready_;                       // lanes with a job and no worker on it
    std::map<std::string, int> per_address_;
    int total_ = 0;
    std::atomic<bool> stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace quorvex::board
