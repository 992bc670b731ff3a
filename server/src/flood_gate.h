#pragma once
// A token bucket per client address: each request takes a token, tokens come back at a
// steady rate up to a burst. A game sends a handful of requests a minute, so only a flood
// ever runs dry. The table of addresses is bounded: when it is full the address heard from
// least recently is forgotten (a forgotten address starts again with a full bucket, which
// is what an idle address would have anyway).
#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

namespace quorvex::board {

using Clock = std::chrono::steady_clock;

struct FloodLimits {
    double rate = 2;              // tokens per second
    double burst = 30;            // a full bucket
    std::size_t addresses = 4096; // addresses remembered at most
};

class FloodGate {
public:
    explicit FloodGate(FloodLimits limits) : limits_(limits) {}

    // Takes a token for `address`; false when its bucket is empty.
    [[nodiscard]] bool admit(const std::string& address, Clock::time_point now);
    [[nodiscard]] std::size_t remembered() const;

private:
    struct Bucket {
        double tokens;
        Clock::time_point last;
        std::list<std::string>::iterator age;  // place in recent_
    };

    FloodLimits limits_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::list<std::string> recent_;  // most recently heard first
};

}  // namespace quorvex::board
