#pragma once
// The score board's requests over libcurl, on a thread of their own: the frame loop only
// hands a request over and picks up what has come in, so a dead, slow or hostile server
// never costs a frame any time. Name lookups run on curl's resolver threads, every
// transfer has a connect and a total timeout, https is verified against the system's
// certificates, and a reply longer than the cap is cut off and counts as no answer. The
// addresses are built by libcurl's URL API. A post's replay is waited for, packed and sent
// on that thread too, and a downloaded replay is unpacked there.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http.h"

namespace quorvex {

class CurlHttp final : public Http {
public:
    struct Limits {
        long connect_timeout_ms = 4000;
        long total_timeout_ms = 10000;
        std::size_t max_reply = 65536;  // bytes of body
        // Requests at once; one more is answered at once with no answer. A player who
        // keeps pressing at a server that never replies holds at most this many sockets.
        std::size_t max_in_flight = 8;
        // How long a post waits for its replay to come from the storage before it goes
        // without one.
        long replay_wait_ms = 5000;
        // A download is larger than a reply to a post: it has longer to come.
        long download_timeout_ms = 30000;
    };

    CurlHttp();
    explicit CurlHttp(Limits limits);
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    std::uint64_t post(const HttpRequest& request) override;
    // The address libcurl's URL API makes of a request: the endpoint's own query kept, the
    // fields added after it (each value encoded, a space as "+"), its fragment kept last.
    // Empty when the endpoint is no address.
    [[nodiscard]] static std::string address_of(const HttpRequest& request);
    std::uint64_t get(const HttpGet& request) override;
    // The address of a download: the endpoint's scheme, user, host and port with the
    // download's path, and neither the endpoint's query nor its fragment. Empty when the
    // endpoint is no address or the path is none.
    [[nodiscard]] static std::string address_of(const HttpGet& request);
    std::vector<HttpReply> poll() override;

    // Whether this libcurl looks names up without blocking (its threaded resolver).
    [[nodiscard]] static bool resolves_asynchronously();

private:
    struct Transfer;
    // A post whose replay has not come yet, and until when it may wait.
    struct Waiting {
        std::uint64_t id;
        HttpRequest request;
        std::chrono::steady_clock::time_point until;
    };
    void run();

    const Limits limits_;
    void* multi_ = nullptr;  // CURLM*, touched by the worker only after construction
    std::thread worker_;

    template <typename Request>
    std::uint64_t hand_over(std::deque<std::pair<std::uint64_t, Request>>& queue, const Request& request);

    std::mutex lock_;  // guards what follows
    bool stopping_ = false;
    std::uint64_t next_id_ = 1;
    std::size_t in_flight_ = 0;
    std::deque<std::pair<std::uint64_t, HttpRequest>> queued_;  // handed over, not yet started
    std::deque<std::pair<std::uint64_t, HttpGet>> queued_gets_;
    std::vector<HttpReply> done_;                               // answered, not yet polled
};

}  // namespace quorvex
