/*
 * Reads one client socket through a small buffer, charging each byte handed out to the current
 * request's budget and limiting each wait by its deadline. begin_request must come before the
 * first read of a request, since the budget starts at zero. Bytes received beyond one request stay
 * buffered for the next.
 */
#include "bounded_stream.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quorvex::board {

namespace {
// Numeric form only, so no name lookup can delay a request. On failure ip and port keep what the
// caller put there.
void ip_and_port(const sockaddr_storage& addr, socklen_t len, std::string& ip, int& port) {
    char host[NI_MAXHOST] = {}, serv[NI_MAXSERV] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&addr), len, host, sizeof host, serv,
                    sizeof serv, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(serv);
    }
}
}  // namespace

BoundedStream::BoundedStream(int sock, std::size_t max_request,
                             std::chrono::milliseconds request_time,
                             std::chrono::milliseconds io_time)
    : sock_(sock), max_request_(max_request), request_time_(request_time), io_time_(io_time) {}

bool BoundedStream::wait_for_request(std::chrono::milliseconds idle) {
    // A client may send its next request along with the last; those bytes are already in buffer_,
    // where poll cannot see them.
    return begin_ < end_ || poll_for(POLLIN, idle);
}

void BoundedStream::begin_request() {
    budget_ = max_request_;
    deadline_ = Clock::now() + request_time_;
    exhausted_ = false;
}

std::chrono::milliseconds BoundedStream::time_left(std::chrono::milliseconds io) const {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
    // With 3 s left and an io limit of 5 s this gives 3 s, with 9 s left 5 s. Past the deadline it
    // gives 0, and poll then checks without waiting.
    return std::clamp(left, std::chrono::milliseconds(0), io);
}

bool BoundedStream::poll_for(short events, std::chrono::milliseconds limit) const {
    pollfd p{sock_, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, static_cast<int>(limit.count()));
        if (r < 0 && errno == EINTR) continue;
        // A hangup or error counts as ready, so the recv or send that follows reports it.
        return r > 0 && (p.revents & (events | POLLHUP | POLLERR));
    }
}

bool BoundedStream::is_readable() const {
    return begin_ < end_ || poll_for(POLLIN, time_left(io_time_));
}

bool BoundedStream::is_writable() const { return poll_for(POLLOUT, io_time_); }

ssize_t BoundedStream::read(char* ptr, size_t size) {
    // Set only when more is asked for after the last byte, so a request that exactly fits its
    // budget is not marked.
    if (budget_ == 0) {
        exhausted_ = true;
        return -1;
    }
    if (begin_ == end_) {
        if (!is_readable()) return -1;  // out of time
        ssize_t got;
        do got = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
        while (got < 0 && errno == EINTR);
        // Zero means the client closed its side and is passed on as it is.
        if (got <= 0) return got;
        begin_ = 0;
        end_ = static_cast<std::size_t>(got);
    }
    // With 100 bytes wanted, 50 buffered and 10 left in the budget, 10 are copied.
    const std::size_t n = std::min({size, end_ - begin_, budget_});
    std::memcpy(ptr, buffer_.data() + begin_, n);
    begin_ += n;
    budget_ -= n;
    return static_cast<ssize_t>(n);
}

ssize_t BoundedStream::write(const char* ptr, size_t size) {
    // Replies use the io limit alone; the request's deadline covers only reading.
    if (!is_writable()) return -1;
    ssize_t sent;
    do sent = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent;
}

void BoundedStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getpeername(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) ip_and_port(addr, len, ip, port);
}

void BoundedStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getsockname(sock_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) ip_and_port(addr, len, ip, port);
}

}  // namespace quorvex::board
