#pragma once
// The HTTP side of the service, event-driven: a few threads each wait on many connections at
// once, so a client that is slow or sends nothing holds a socket, never a thread. Every
// connection meets limits before its request reaches the handler: connections per address
// and in all, the size of the request's head and body, the silence allowed, and a deadline
// for the head and for the body. A post's reply may come later, from the committing thread:
// its connection waits aside until then. A stop answers the posts it has taken first.
#include <memory>
#include <string>

#include "refusal_log.h"
#include "score_handler.h"

namespace quorvex::board {

inline constexpr const char* handler_path = "/handle_score.php";
inline constexpr const char* health_path = "/healthz";

struct ServerLimits {
    std::size_t max_body = 8 << 20;       // a post's packed replay: some 19 hours of Endless
    std::size_t drained_body = 9 << 20;   // a larger body is still read up to this before
                                          // its 413, so the client hears it
    std::size_t bodies_held = 256 << 20;  // the posts' runs held at once, all connections
                                          // together; a run beyond that gets 503
    std::size_t max_target = 8192;        // the request line's target; longer gets 414
    std::size_t max_headers = 8192;       // all header lines together
    std::size_t max_head = 16384;         // request line and headers as read: longer gets
                                          // 414 (a request line) or 431 (headers)
    int head_seconds = 10;                // to send a request's line and headers
    int body_seconds = 10;                // to send its body once the head is in
    int timeout_seconds = 5;              // the longest silence, and the longest idle time
                                          // between requests on one connection
    int keep_alive_requests = 1000;       // requests on one connection
    unsigned per_address = 32;            // connections one address may hold at once
    unsigned connections = 1000;          // connections in all
    int threads = 4;
};

class BoardServer {
public:
    // The game's requests go to `handler`; a browser's get the page and the replays
    // (web_pages.h). `log`, when given, hears of every refused request.
    BoardServer(ScoreHandler& handler, const ReadyBoards& ready, const Store& store,
                ServerLimits limits = {}, RefusalLog* log = nullptr);
    ~BoardServer();
    BoardServer(const BoardServer&) = delete;
    BoardServer& operator=(const BoardServer&) = delete;

    // Binds and starts answering; port 0 takes a free one. The port bound, or -1.
    int bind(const std::string& address, int port);
    // Waits until stop(); false when it could not serve.
    bool run();
    // From any thread: no new connection is taken, posts already taken are answered
    // (within `grace`), the rest are closed.
    void stop();

private:
    class Http;
    std::unique_ptr<Http> http_;
};

}  // namespace quorvex::board
