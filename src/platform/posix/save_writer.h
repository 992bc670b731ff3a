#pragma once
// One thread that puts finished files on the disk, so that no frame ever waits for a sync.
// The game hands it whole texts; a newer text for a file that still waits replaces the
// older one, which would only be written over at once.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvex {

class SaveWriter {
public:
    // Writes `text` as the whole of file `name`, saying why when it fails. Runs on the
    // writer's thread, one file at a time.
    using Write = std::function<bool(const std::string& name, const std::string& text, std::string& why)>;

    // What became of one handed text.
    struct Outcome {
        std::string name;
        std::uint64_t ticket = 0;  // as given to hand()
        bool ok = false;
        std::string why;  // when it failed
    };

    explicit SaveWriter(Write write);
    // Writes everything handed before it, then stops.
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Never waits for the disk: only for the moment it takes to queue the text.
    void hand(const std::string& name, std::string text, std::uint64_t ticket);
    // What was written or failed since the last call, in the order it happened.
    std::vector<Outcome> take_outcomes();
    // Waits until every text handed so far is written or has failed.
    void drain();

private:
    struct Job {
        std::string text;
        std::uint64_t ticket = 0;
    };
    void run();

    Write write_;
    std::mutex mutex_;
    std::condition_variable wake_;   // a text was handed, or the writer must stop
    std::condition_variable idle_;   // the queue ran dry and nothing is being written
    std::map<std::string, Job, std::less<>> waiting_;
    std::vector<Outcome> outcomes_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once everything above is made
};

}  // namespace quorvex
