#pragma once
// One thread that puts finished files on the disk, so that no frame ever waits for a sync.
// The game hands it the writing of whole files, written in the order they were handed; a
// newer writing of a file that still waits replaces the older one, which would only be
// written over at once.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quorvex {

class SaveWriter {
public:
    // Writes one whole file, saying why when it fails. Runs on the writer's thread, one
    // file at a time.
    using Write = std::function<bool(std::string& why)>;

    // What became of one handed text.
    struct Outcome {
        std::string name;
        std::uint64_t ticket = 0;  // as given to hand()
        bool ok = false;
        std::string why;  // when it failed
    };

    SaveWriter();
    // Writes everything handed before it, then stops.
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Never waits for the disk: only for the moment it takes to queue the writing.
    void hand(const std::string& name, Write write, std::uint64_t ticket);
    // Runs `task` on the writer's thread once every file handed before it is written or
    // has failed, and before any file handed after it is written. A file handed before it
    // whose newer writing, handed after it, took its place is written after it.
    void after(std::function<void()> task);
    // What was written or failed since the last call, in the order it happened.
    std::vector<Outcome> take_outcomes();
    // Waits until every file handed so far is written or has failed.
    void drain();
    // Waits until file `name` is neither waiting nor being written.
    void wait_for(std::string_view name);

private:
    struct Job {
        Write write;
        std::uint64_t ticket = 0;
        std::uint64_t order = 0;  // when it was handed, among every hand and task
    };
    struct Task {
        std::function<void()> run;
        std::uint64_t order = 0;
    };
    void run();
    // Whether the oldest task comes before every waiting file.
    [[nodiscard]] bool task_due() const;

    std::mutex mutex_;
    std::condition_variable wake_;   // a text was handed, or the writer must stop
    std::condition_variable done_;   // a file was written or failed
    std::map<std::string, Job, std::less<>> waiting_;
    std::deque<Task> tasks_;
    std::uint64_t handed_ = 0;
    std::vector<Outcome> outcomes_;
    std::string writing_;  // the file being written; empty when none
    bool tasking_ = false;  // a task runs
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once everything above is made
};

}  // namespace quorvex
