#pragma once
// The HTTP side of the service: the score handler's path, the limits every request meets
// before it reaches the handler (body and header sizes, time to send them), and a stop that
// lets the requests in progress finish.
#include <memory>
#include <string>

#include "score_handler.h"

namespace quorvex::board {

inline constexpr const char* handler_path = "/handle_score.php";

struct ServerLimits {
    std::size_t max_body = 8 << 20;    // a post's packed replay: some 19 hours of Endless
    std::size_t max_headers = 8192;    // all header lines together
    std::size_t max_request = (8 << 20) + 20480;  // bytes read for one request: its line, headers, body
    int request_seconds = 10;          // to send one whole request
    int timeout_seconds = 5;           // the longest silence within a request or a reply,
                                       // and between requests on one connection
    int keep_alive_requests = 20;      // requests on one connection
    int threads = 8;
};

class BoardServer {
public:
    BoardServer(ScoreHandler& handler, ServerLimits limits = {});
    ~BoardServer();
    BoardServer(const BoardServer&) = delete;
    BoardServer& operator=(const BoardServer&) = delete;

    // Binds; port 0 takes a free one. The port bound, or -1.
    int bind(const std::string& address, int port);
    // Serves until stop(); false when it could not.
    bool run();
    // From any thread; requests in progress are answered first.
    void stop();

private:
    class Http;
    ScoreHandler& handler_;
    std::unique_ptr<Http> http_;
};

}  // namespace quorvex::board
