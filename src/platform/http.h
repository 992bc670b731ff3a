#pragma once
// Requests to the online score board. The game never waits for a network: a request is
// handed over and its reply comes back later, at the start of some frame, as an event.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/storage.h"

namespace quorvex {

// A request as the game puts it: the address it goes to, as configured (which may carry a
// query or a fragment of its own), and the fields to add to that address's query, in order.
// The platform builds the address from these and encodes every value as it goes, so no
// layer of the game pastes an address together.
//
// A post of a score may carry the run's records, which the platform packs and sends as the
// body, typed as a replay. They may still be on their way from the storage when the request
// is handed over: the platform waits for them on its own thread, a few seconds at most, and
// sends the post without a body when they do not come.
struct HttpRequest {
    std::string endpoint;
    std::vector<std::pair<std::string, std::string>> query;  // name (plain), value (any bytes)
    FileBytes replay = {};  // not valid(): no body
    // The same address and fields, and a replay on both or on neither (what a replay will
    // hold cannot be compared before it has come).
    friend bool operator==(const HttpRequest& a, const HttpRequest& b) {
        return a.endpoint == b.endpoint && a.query == b.query && a.replay.valid() == b.replay.valid();
    }
};

// A download of a packed replay the board serves beside its handler: a GET to the
// endpoint's scheme, host and port with `path` (the endpoint's own path, query and fragment
// left out), built by the platform as it builds a post's address. The body is unpacked on
// the platform's side, never on the frame.
struct HttpGet {
    std::string endpoint;
    std::string path;                // "/replay/12"
    std::size_t limit = 0;           // bytes of body at most; a longer one is no answer
    std::size_t records_limit = 0;   // bytes it may unpack to at most
    friend bool operator==(const HttpGet&, const HttpGet&) = default;
};

struct HttpReply {
    std::uint64_t request = 0;  // what `post` or `get` returned for the request answered
    int status = 0;             // the HTTP status; 0 when no answer came (refused, timed out, too big)
    std::string body;           // empty when status is 0, and for a download
    // A download's records, when its answer was a 200 whose body unpacked within the
    // bounds; empty otherwise.
    ReplayRecords records = {};
};

class Http {
public:
    virtual ~Http() = default;
    // Sends a POST to the request's address, with the request's replay as its body or with
    // an empty one, and returns at once. The
    // number names the request in its reply; it is never 0. An endpoint that is no address
    // is answered with no answer (status 0).
    virtual std::uint64_t post(const HttpRequest& request) = 0;
    // Sends the download and returns at once, as `post` does; its reply comes the same way.
    virtual std::uint64_t get(const HttpGet& request) = 0;
    // The replies that have come in since the last call, in the order they came. Never waits.
    virtual std::vector<HttpReply> poll() = 0;
};

}  // namespace quorvex
