#include "board_server.h"

#include <httplib.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>

#include "bounded_stream.h"

namespace quorvex::board {

namespace {
// The connection whose request the worker thread is handling, for the error handler to tell a
// request that was too large from one that was malformed.
thread_local const BoundedStream* current_stream = nullptr;
}  // namespace

// The library's server, with two changes. It listens with a backlog of 5, so a handful of
// players connecting at once would overflow it and wait a second for the retry of their
// connection: listening again on the bound socket widens the queue. And its connections
// are read through a BoundedStream, which limits the size and the time of every request.
class BoardServer::Http : public httplib::Server {
public:
    explicit Http(const ServerLimits& limits) : limits_(limits) {}
    void widen_backlog() { ::listen(svr_sock_, SOMAXCONN); }
    // The library counts itself running until its workers are joined; ours must know sooner.
    void begin_stop() { stopping_ = true; }

private:
    bool process_and_close_socket(socket_t sock) override {
        using std::chrono::milliseconds, std::chrono::seconds;
        BoundedStream stream(sock, limits_.max_request, milliseconds(seconds(limits_.request_seconds)),
                             milliseconds(seconds(limits_.timeout_seconds)));
        current_stream = &stream;
        bool ok = false;
        for (int left = limits_.keep_alive_requests; left > 0 && !stopping_; --left) {
            if (!next_request(stream)) break;
            stream.begin_request();
            bool closed = false;
            ok = process_request(stream, left == 1, closed, {});
            if (!ok || closed) break;
        }
        current_stream = nullptr;
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    // Waits for the connection's next request in short slices, so that a stop does not
    // wait for idle connections to time out.
    bool next_request(BoundedStream& stream) const {
        using namespace std::chrono;
        const auto until = steady_clock::now() + seconds(limits_.timeout_seconds);
        while (!stopping_ && steady_clock::now() < until)
            if (stream.wait_for_request(milliseconds(100))) return true;
        return false;
    }

    ServerLimits limits_;
    std::atomic<bool> stopping_{false};
};

namespace {
void plain(httplib::Response& res, int status, const char* text) {
    res.status = status;
    res.set_content(std::string(text) + "\n", "text/plain; charset=utf-8");
}

const char* status_text(int status) {
    switch (status) {
        case 400: return "bad request";
        case 404: return "not found";
        case 413: return "body too large";
        case 414: return "address too long";
        case 431: return "headers too large";
        default: return "refused";
    }
}

std::size_t header_bytes(const httplib::Headers& headers) {
    std::size_t n = 0;
    for (const auto& [key, value] : headers) n += key.size() + value.size() + 4;
    return n;
}
}  // namespace

BoardServer::BoardServer(ScoreHandler& handler, ServerLimits limits)
    : handler_(handler), http_(std::make_unique<Http>(limits)) {
    auto& http = *http_;
    const int threads = limits.threads;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http.set_payload_max_length(limits.max_body);  // longer bodies get 413
    // Reading and writing time out in the BoundedStream; these two only fill the
    // Keep-Alive header that tells the client what to expect.
    http.set_keep_alive_timeout(limits.timeout_seconds);
    http.set_keep_alive_max_count(static_cast<std::size_t>(limits.keep_alive_requests));
    http.set_tcp_nodelay(true);

    // From the query string alone: the library would also mix in the fields of a form
    // body, and the game's body is its run, never a form.
    const auto answer = [this](const httplib::Request& req, httplib::Response& res) {
        const auto mark = req.target.find('?');
        const Query query =
            mark == std::string::npos ? Query{} : parse_query(req.target.substr(mark + 1));
        const Reply reply = handler_.handle(query, req.remote_addr, Clock::now());
        res.status = reply.status;
        res.set_content(reply.body, reply.content_type.c_str());
    };
    const std::size_t max_headers = limits.max_headers;
    http.set_pre_routing_handler([max_headers, answer](const httplib::Request& req,
                                                       httplib::Response& res) {
        using httplib::Server;
        if (header_bytes(req.headers) > max_headers) {
            plain(res, 431, "headers too large");
            return Server::HandlerResponse::Handled;
        }
        // A request with neither a length nor chunks has no body, but the library would
        // wait for one until the connection closes: a client that sends a bare POST (as
        // the game may) is answered here at once.
        const bool may_have_body = req.method == "POST" || req.method == "PUT" ||
                                   req.method == "PATCH" || req.method == "DELETE";
        if (may_have_body && !req.has_header("Content-Length") &&
            !req.has_header("Transfer-Encoding")) {
            if (req.path != handler_path) {
                plain(res, 404, "not found");
            } else if (req.method != "POST") {
                res.set_header("Allow", "POST");
                plain(res, 405, "use POST");
            } else {
                answer(req, res);
            }
            return Server::HandlerResponse::Handled;
        }
        return Server::HandlerResponse::Unhandled;
    });
    http.Post(handler_path, answer);
    http.Get(handler_path, [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Allow", "POST");
        plain(res, 405, "use POST");
    });
    // Only the status and a fixed text: the query holds a tag and is never echoed or logged.
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res,
                                  std::exception_ptr ep) {
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "quorvex-board: %s\n", e.what());
        } catch (...) {
        }
        plain(res, 500, "internal error");
    });
    http.set_error_handler([max_headers](const httplib::Request&, httplib::Response& res) {
        // A request that ran out of its bytes is refused as too large, not as malformed; so
        // is one that failed after reading more than the headers may hold (the library gives
        // up on a single header line past its own limit, well inside our budget).
        if (res.status == 400 && current_stream &&
            (current_stream->exhausted() || current_stream->used() > max_headers)) {
            plain(res, 431, "request too large");
            return;
        }
        if (res.body.empty()) plain(res, res.status, status_text(res.status));
    });
}

BoardServer::~BoardServer() = default;

int BoardServer::bind(const std::string& address, int port) {
    const int bound = port == 0 ? http_->bind_to_any_port(address)
                                : (http_->bind_to_port(address, port) ? port : -1);
    if (bound > 0) http_->widen_backlog();
    return bound;
}

bool BoardServer::run() { return http_->listen_after_bind(); }

void BoardServer::stop() {
    http_->begin_stop();
    http_->stop();
}

}  // namespace quorvex::board
