#pragma once
// Posts kept in groups: every post waiting when a commit starts goes into that one
// transaction and its one sync, and each is answered only once its commit is on the disk.
// A sync costs milliseconds whether it carries one post or a thousand, so this is what
// keeps the rate of posts while every acknowledged post is durable. Commits start at most
// once per interval; a post that finds none running waits for none.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "store.h"
#include "ready_boards.h"

namespace quorvex::board {

class GroupCommit {
public:
    // Called once per post, after its commit: true when it is on the disk.
    using Done = std::function<void(bool kept)>;
    enum class Run {
        thread,  // a thread of its own commits as posts come
        by_hand  // commit_waiting() alone commits (for tests)
    };

    GroupCommit(Store& store, ReadyBoards& ready, Run run = Run::thread,
                std::chrono::microseconds interval = std::chrono::microseconds(2000),
                std::size_t max_group = 4096);
    ~GroupCommit();
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    void submit(PostRow row, Done done);
    // Commits every post waiting now in one transaction (up to max_group) and answers them;
    // the number of posts it took.
    std::size_t commit_waiting();
    // Commits what waits and ends the thread; later posts are answered false at once.
    void stop();
    [[nodiscard]] std::size_t waiting() const;

private:
    struct Pending {
        PostRow row;
        Done done;
    };
    void loop();

    Store& store_;
    ReadyBoards& ready_;
    std::chrono::microseconds interval_;
    std::size_t max_group_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Pending> queue_;
    bool stopping_ = false;
    std::mutex commit_mutex_;  // one commit at a time, by the thread or by hand
    std::thread thread_;
};

}  // namespace quorvex::board
