#pragma once
// What the service refuses, told to its log without flooding it: the first refusal of a
// kind is written at once, later ones of that kind are counted and written as one line at
// most once a minute. A kind is a fixed text such as "400 bad name"; nothing from the
// request (its tag above all) ever reaches a line.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace quorvex::board {

class RefusalLog {
public:
    using Clock = std::chrono::steady_clock;
    using Sink = std::function<void(const std::string& line)>;

    explicit RefusalLog(Sink sink, std::chrono::seconds every = std::chrono::seconds(60))
        : sink_(std::move(sink)), every_(every) {}

    void refused(const std::string& kind, Clock::time_point now);
    // Writes the counts whose minute has passed; the server calls it now and then, so the
    // last refusals of a burst are told even when no more come.
    void flush(Clock::time_point now);

private:
    struct Kind {
        std::uint64_t waiting = 0;  // refused since the last line
        Clock::time_point last{};   // when the last line was written
        bool told = false;          // any line written yet
    };
    void write(const std::string& kind, Kind& k, Clock::time_point now);

    Sink sink_;
    std::chrono::seconds every_;
    std::mutex mutex_;
    std::map<std::string, Kind> kinds_;
};

}  // namespace quorvex::board
