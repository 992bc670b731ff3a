#pragma once
// Requests to the online score board. The game never waits for a network: a request is
// handed over and its reply comes back later, at the start of some frame, as an event.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

struct HttpReply {
    std::uint64_t request = 0;  // what `post` returned for the request answered
    int status = 0;             // the HTTP status; 0 when no answer came (refused, timed out, too big)
    std::string body;           // empty when status is 0
};

class Http {
public:
    virtual ~Http() = default;
    // Sends a POST with an empty body to `url` and returns at once. The number names the
    // request in its reply; it is never 0.
    virtual std::uint64_t post(std::string_view url) = 0;
    // The replies that have come in since the last call, in the order they came. Never waits.
    virtual std::vector<HttpReply> poll() = 0;
};

}  // namespace quorvex
