#pragma once
// One client connection as the HTTP library reads and writes it, with two bounds the
// library itself lacks: each request may bring only so many bytes (a header line that never
// ends would otherwise grow in memory without limit), and it must arrive within a deadline
// (a client that sends a byte every few seconds would otherwise hold a worker forever).
#include <httplib.h>

#include <array>
#include <chrono>
#include <cstddef>

namespace quorvex::board {

class BoundedStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    BoundedStream(int sock, std::size_t max_request, std::chrono::milliseconds request_time,
                  std::chrono::milliseconds io_time);

    // Waits up to `idle` for the next request to start; false when none comes.
    bool wait_for_request(std::chrono::milliseconds idle);
    // A new request: a fresh budget of bytes and time.
    void begin_request();
    // True when the request ran out of its bytes: it was too large, not malformed.
    [[nodiscard]] bool exhausted() const { return exhausted_; }
    // Bytes the current request has taken so far.
    [[nodiscard]] std::size_t used() const { return max_request_ - budget_; }

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return sock_; }

private:
    [[nodiscard]] bool poll_for(short events, std::chrono::milliseconds limit) const;
    [[nodiscard]] std::chrono::milliseconds time_left(std::chrono::milliseconds io) const;

    int sock_;
    std::size_t max_request_;
    std::chrono::milliseconds request_time_, io_time_;
    std::size_t budget_ = 0;
    Clock::time_point deadline_{};
    bool exhausted_ = false;
    std::array<char, 4096> buffer_{};
    std::size_t begin_ = 0, end_ = 0;  // unread bytes of buffer_
};

}  // namespace quorvex::board
