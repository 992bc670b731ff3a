#pragma once
// The time a connection may take to bring each request: its head within one deadline, its
// body within another, counted from the end of the previous reply (or from the connect).
// A client that drips a byte now and then stays clear of the server's silence timeout, so
// only a deadline on the whole request keeps it from holding a connection for ever. While
// the service itself works on a request (a post waiting for its commit) the clock stops.
//
// Pure bookkeeping on a given clock: the server's sweeper asks which connections are past
// their time and closes their sockets.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace quorvex::board {

class ConnectionDeadlines {
public:
    using Clock = std::chrono::steady_clock;
    struct Limits {
        std::chrono::milliseconds head{10000};
        std::chrono::milliseconds body{10000};
    };

    explicit ConnectionDeadlines(Limits limits) : limits_(limits) {}

    // A new connection on socket `fd`; its first head is due within the head deadline.
    [[nodiscard]] std::uint64_t open(int fd, Clock::time_point now);
    // The head is in: the body is due within the body deadline.
    void head_read(std::uint64_t id, Clock::time_point now);
    // The service works on the request: no deadline until it answers.
    void working(std::uint64_t id);
    // Answered: the next request's head is due from now.
    void answered(std::uint64_t id, Clock::time_point now);
    void close(std::uint64_t id);

    // Calls `cut` with the socket of every connection past its deadline, once each, under
    // the lock that close() takes: a socket handed to `cut` is still open.
    void cut_overdue(Clock::time_point now, const std::function<void(int fd)>& cut);

    [[nodiscard]] std::size_t open_count() const;

private:
    struct Entry {
        int fd;
        Clock::time_point due;
        bool timed;  // false while the service works on it, or once cut
    };
    void set_due(std::uint64_t id, Clock::time_point due);

    Limits limits_;
    mutable std::mutex mutex_;
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::uint64_t next_id_ = 1;
};

}  // namespace quorvex::board
