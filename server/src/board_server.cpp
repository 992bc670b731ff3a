#include "board_server.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "connection_deadlines.h"
#include "web_pages.h"

namespace quorvex::board {

namespace {
using SteadyClock = std::chrono::steady_clock;

std::string address_text(const sockaddr* sa) {
    char text[INET6_ADDRSTRLEN] = {};
    if (sa && sa->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, text, sizeof text);
    else if (sa && sa->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, text, sizeof text);
    return text;
}

// The bytes of all header lines, as a client sent them.
MHD_Result add_header_bytes(void* cls, MHD_ValueKind, const char* key, const char* value) {
    *static_cast<std::size_t*>(cls) += std::strlen(key) + (value ? std::strlen(value) : 0) + 4;
    return MHD_YES;
}
}  // namespace

// One client connection, from its connect to its close.
struct Connection {
    std::uint64_t id = 0;
    std::string peer;
    std::string target;  // the current request's raw target, path and query
    int requests = 0;
};

// One request on a connection, from its head to its reply.
struct Request {
    std::size_t body = 0;     // the body's bytes as sent
    std::string body_bytes;   // and as kept, up to the limit: a post's run
    std::size_t held = 0;     // of the service's bodies_held, until the request ends
    std::optional<Reply> refused;  // answered as soon as the body is in (or too large)
    // A reply given later from another thread: the connection sleeps until it comes.
    std::mutex mutex;
    std::optional<Reply> later;
    bool asleep = false;
    bool handed = false;  // given to the handler
    bool health = false;  // a question for the health check, not the handler
    bool close = false;   // the connection ends with this reply
    std::optional<std::string> web;  // the path of a page or download a browser asks for
    std::vector<std::pair<const char*, std::string>> headers;  // more of the reply's headers
};

// A request target holds visible ASCII only; anything else is not a request line a client
// means, and nothing after it on the connection can be trusted to start a request.
bool sound_target(std::string_view target) {
    for (const char ch : target) {
        const auto b = static_cast<unsigned char>(ch);
        if (b <= 0x20 || b >= 0x7F) return false;
    }
    return true;
}

class BoardServer::Http {
public:
    Http(ScoreHandler& handler, const ReadyBoards& ready, const Store& store, ServerLimits limits,
         RefusalLog* log)
        : handler_(handler), web_(ready, store), store_(store), limits_(limits), log_(log),
          deadlines_({std::chrono::seconds(limits.head_seconds),
                      std::chrono::seconds(limits.body_seconds)}) {}

    ~Http() {
        stop();
        if (listen_fd_ >= 0) ::close(listen_fd_);
    }

    int bind(const std::string& address, int port);
    bool run();
    void stop();

private:
    static MHD_Result on_request(void* cls, MHD_Connection* c, const char* url, const char* method,
                                 const char* version, const char* upload, std::size_t* upload_size,
                                 void** req_cls);
    static void on_completed(void* cls, MHD_Connection* c, void** req_cls,
                             MHD_RequestTerminationCode);
    static void on_connection(void* cls, MHD_Connection* c, void** socket_context,
                              MHD_ConnectionNotificationCode code);
    static void* on_target(void* cls, const char* uri, MHD_Connection* c);

    MHD_Result request(MHD_Connection* c, Connection& conn, const char* url, const char* method,
                       const char* upload, std::size_t* upload_size, void** req_cls);
    std::optional<Reply> route(MHD_Connection* c, Request& req, const char* url,
                               const char* method, bool* allow_post);
    MHD_Result answer(MHD_Connection* c, Connection& conn, Request& req);
    MHD_Result send(MHD_Connection* c, const Connection& conn, const Reply& reply,
                    const Request& req, bool allow_post = false);
    void sweep();

    ScoreHandler& handler_;
    const WebPages web_;
    const Store& store_;
    ServerLimits limits_;
    RefusalLog* log_;
    ConnectionDeadlines deadlines_;
    int listen_fd_ = -1;
    MHD_Daemon* daemon_ = nullptr;

    std::atomic<bool> stopping_{false};
    std::atomic<int> in_flight_{0};  // requests between their head and their end
    // The posts' runs held by every request together: a thousand connections each sending
    // 8 MiB would otherwise hold 8 GB.
    std::atomic<std::size_t> bodies_held_{0};
    void let_go_body(Request& req) {
        bodies_held_ -= req.held;
        req.held = 0;
        std::string().swap(req.body_bytes);
    }
    std::atomic<int> asleep_{0};     // connections waiting for a reply given later
    std::mutex state_mutex_;
    std::condition_variable state_changed_;
    bool stopped_ = false;
    std::thread sweeper_;
};

int BoardServer::Http::bind(const std::string& address, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
    int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int one = 1;
    const bool ok = fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
                    ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0;
    freeaddrinfo(found);
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    if (!ok || ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    const int bound_port = ntohs(bound.ss_family == AF_INET6
                                     ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                     : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);

    const unsigned flags =
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
    daemon_ = MHD_start_daemon(
        flags, 0, nullptr, nullptr, &Http::on_request, this,
        MHD_OPTION_LISTEN_SOCKET, fd,
        MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(limits_.threads),
        MHD_OPTION_CONNECTION_LIMIT, limits_.connections,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits_.per_address,
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(limits_.timeout_seconds),
        // The body is counted and let go piece by piece: the pool holds the head and a piece.
        // A pool the size of the largest body would be made for every connection.
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits_.max_head + std::size_t{5120},
        MHD_OPTION_NOTIFY_COMPLETED, &Http::on_completed, this,
        MHD_OPTION_NOTIFY_CONNECTION, &Http::on_connection, this,
        MHD_OPTION_URI_LOG_CALLBACK, &Http::on_target, this,
        MHD_OPTION_SIGPIPE_HANDLED_BY_APP, 1,
        MHD_OPTION_END);
    if (!daemon_) {
        ::close(fd);
        return -1;
    }
    listen_fd_ = fd;
    sweeper_ = std::thread([this] { sweep(); });
    return bound_port;
}

// Cuts the connections past their deadline and tells the refusals counted, ten times a
// second, until the stop.
void BoardServer::Http::sweep() {
    std::unique_lock lock(state_mutex_);
    while (!stopped_) {
        state_changed_.wait_for(lock, std::chrono::milliseconds(100));
        const auto now = SteadyClock::now();
        // The socket is shut, not closed: the server sees its end at once and closes it in
        // its own thread, and the descriptor cannot be reused under it meanwhile.
        deadlines_.cut_overdue(now, [](int fd) { ::shutdown(fd, SHUT_RDWR); });
        if (log_) log_->flush(now);
    }
}

bool BoardServer::Http::run() {
    if (!daemon_) return false;
    std::unique_lock lock(state_mutex_);
    state_changed_.wait(lock, [&] { return stopped_; });
    return true;
}

void BoardServer::Http::stop() {
    if (stopping_.exchange(true)) {
        if (sweeper_.joinable()) sweeper_.join();
        return;
    }
    if (daemon_) {
        // No new connections; requests already on their way finish, posts waiting for their
        // commit are answered (the commit thread still runs), then every connection closes.
        MHD_quiesce_daemon(daemon_);
        const auto give_up = SteadyClock::now() + std::chrono::milliseconds(600);
        while (asleep_ > 0 && SteadyClock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto grace = SteadyClock::now() + std::chrono::milliseconds(200);
        while (in_flight_ > 0 && SteadyClock::now() < grace)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A post still asleep here cannot be woken in time; the library requires none
        // asleep at its stop, so wait for it: its commit answers it.
        while (asleep_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        MHD_stop_daemon(daemon_);
        daemon_ = nullptr;
    }
    {
        std::lock_guard lock(state_mutex_);
        stopped_ = true;
    }
    state_changed_.notify_all();
    if (sweeper_.joinable()) sweeper_.join();
}

void BoardServer::Http::on_connection(void* cls, MHD_Connection* c, void** socket_context,
                                      MHD_ConnectionNotificationCode code) {
    auto* self = static_cast<Http*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        auto* conn = new Connection;
        const auto* fd = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
        const auto* addr = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        conn->peer = address_text(addr ? addr->client_addr : nullptr);
        conn->id = self->deadlines_.open(fd ? fd->connect_fd : -1, SteadyClock::now());
        *socket_context = conn;
    } else if (auto* conn = static_cast<Connection*>(*socket_context)) {
        self->deadlines_.close(conn->id);
        delete conn;
        *socket_context = nullptr;
    }
}

// Heard once per request, as soon as its line is read: the target with its query, before the
// library splits it.
void* BoardServer::Http::on_target(void*, const char* uri, MHD_Connection* c) {
    const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (info && info->socket_context) static_cast<Connection*>(info->socket_context)->target = uri;
    return nullptr;
}

void BoardServer::Http::on_completed(void* cls, MHD_Connection* c, void** req_cls,
                                     MHD_RequestTerminationCode) {
    auto* self = static_cast<Http*>(cls);
    auto* req = static_cast<Request*>(*req_cls);
    if (!req) return;
    self->let_go_body(*req);
    delete req;
    *req_cls = nullptr;
    --self->in_flight_;
    const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (info && info->socket_context)
        self->deadlines_.answered(static_cast<Connection*>(info->socket_context)->id,
                                  SteadyClock::now());
}

MHD_Result BoardServer::Http::on_request(void* cls, MHD_Connection* c, const char* url,
                                         const char* method, const char*, const char* upload,
                                         std::size_t* upload_size, void** req_cls) {
    auto* self = static_cast<Http*>(cls);
    const auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (!info || !info->socket_context) return MHD_NO;
    return self->request(c, *static_cast<Connection*>(info->socket_context), url, method, upload,
                         upload_size, req_cls);
}

MHD_Result BoardServer::Http::request(MHD_Connection* c, Connection& conn, const char* url,
                                      const char* method, const char* upload,
                                      std::size_t* upload_size, void** req_cls) {
    auto* req = static_cast<Request*>(*req_cls);
    if (!req) {
        // The head is in: from here the body's deadline runs.
        req = new Request;
        *req_cls = req;
        ++in_flight_;
        ++conn.requests;
        deadlines_.head_read(conn.id, SteadyClock::now());
        // A request line too long, or not one at all: refused, and the connection ends,
        // since where the next request would start is anybody's guess.
        if (conn.target.size() > limits_.max_target) {
            req->close = true;
            return send(c, conn, refusal(414, "address too long"), *req);
        }
        if (!sound_target(conn.target)) {
            req->close = true;
            return send(c, conn, refusal(400, "bad request line"), *req);
        }
        bool allow_post = false;
        if (auto refused = route(c, *req, url, method, &allow_post)) {
            if (allow_post) return send(c, conn, *refused, *req, true);
            req->refused = std::move(refused);
        }
        return MHD_YES;  // the body, if any, comes in the next calls
    }
    if (*upload_size > 0) {
        // A post's run is kept piece by piece as it comes, in the request rather than the
        // connection's small pool. One too large is still read (up to a bound) and let go
        // before the refusal, so the client is there to read the reply rather than have its
        // connection reset under it.
        req->body += *upload_size;
        if (req->body > limits_.max_body && !req->refused) req->refused = refusal(413, "body too large");
        if (!req->refused) {
            if (bodies_held_.fetch_add(*upload_size) + *upload_size > limits_.bodies_held) {
                bodies_held_ -= *upload_size;
                req->refused = refusal(503, "too many runs coming in at once");
            } else {
                req->held += *upload_size;
                req->body_bytes.append(upload, *upload_size);
            }
        }
        *upload_size = 0;
        if (req->refused) let_go_body(*req);
        if (req->body > limits_.drained_body) {
            req->close = true;
            return send(c, conn, *req->refused, *req);
        }
        return MHD_YES;
    }
    return answer(c, conn, *req);
}

// What is refused before the handler sees a request, from its head alone.
std::optional<Reply> BoardServer::Http::route(MHD_Connection* c, Request& req, const char* url,
                                              const char* method, bool* allow_post) {
    std::size_t header_bytes = 0;
    MHD_get_connection_values(c, MHD_HEADER_KIND, &add_header_bytes, &header_bytes);
    if (header_bytes > limits_.max_headers) return refusal(431, "headers too large");
    const std::string_view path(url);
    req.health = path == health_path;
    const std::string_view verb(method);
    if (WebPages::serves(path)) {
        req.web = std::string(path);
        if (verb != MHD_HTTP_METHOD_GET && verb != MHD_HTTP_METHOD_HEAD) {
            req.headers.emplace_back(MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
            return refusal(405, "use GET");
        }
    } else if (path != handler_path && !req.health) {
        return refusal(404, "not found");
    }
    if (path == handler_path && verb != MHD_HTTP_METHOD_POST) {
        *allow_post = true;
        return refusal(405, "use POST");
    }
    if (const char* length = MHD_lookup_connection_value(c, MHD_HEADER_KIND,
                                                          MHD_HTTP_HEADER_CONTENT_LENGTH)) {
        std::int64_t n = 0;
        if (!parse_whole(length, max_score, n) || static_cast<std::size_t>(n) > limits_.max_body)
            return refusal(413, "body too large");
    }
    return std::nullopt;
}

// The whole request is in.
MHD_Result BoardServer::Http::answer(MHD_Connection* c, Connection& conn, Request& req) {
    if (req.refused) return send(c, conn, *req.refused, req);
    {
        std::lock_guard lock(req.mutex);
        if (req.later) return send(c, conn, *req.later, req);  // woken with its reply
        if (req.handed) return MHD_YES;  // woken before its reply: keep waiting
    }
    if (stopping_) return send(c, conn, refusal(503, "stopping"), req);
    if (req.health) {
        // Healthy is able to do the whole job: the database answers and posts are kept.
        if (!store_.answers()) return send(c, conn, refusal(503, "database not answering"), req);
        if (!store_.keeps_posts()) return send(c, conn, refusal(503, "posts cannot be kept now"), req);
        return send(c, conn, {200, "ok\n", "text/plain; charset=utf-8"}, req);
    }
    if (req.web) {
        WebReply web = web_.get(*req.web);
        if (!web.disposition.empty())
            req.headers.emplace_back(MHD_HTTP_HEADER_CONTENT_DISPOSITION, std::move(web.disposition));
        return send(c, conn, web.reply, req);
    }

    const auto mark = conn.target.find('?');
    const Query query = mark == std::string::npos
                            ? Query{}
                            : parse_query(std::string_view(conn.target).substr(mark + 1));
    req.handed = true;
    auto now = handler_.handle(query, std::move(req.body_bytes), conn.peer, Clock::now(),
                               [this, c, &req](Reply reply) {
        std::lock_guard lock(req.mutex);
        req.later = std::move(reply);
        if (req.asleep) {
            MHD_resume_connection(c);
            --asleep_;
        }
    });
    // The handler has queued the run (or refused it): what it took is no longer held here,
    // whenever the reply goes out.
    let_go_body(req);
    if (now) return send(c, conn, *now, req);
    std::lock_guard lock(req.mutex);
    if (req.later) return send(c, conn, *req.later, req);  // committed already
    // The deadline stops while the commit runs: the wait is the service's, not the client's.
    deadlines_.working(conn.id);
    ++asleep_;
    req.asleep = true;
    MHD_suspend_connection(c);
    return MHD_YES;
}

MHD_Result BoardServer::Http::send(MHD_Connection* c, const Connection& conn, const Reply& reply,
                                   const Request& req, bool allow_post) {
    if (log_ && reply.status >= 400) {
        // The kind is the status and its fixed text; the request itself is never written.
        // A refused run's line tells the poster its frame and score: one kind for all.
        std::string kind = std::to_string(reply.status) + " " +
                           (reply.status == 422 ? std::string("run refused") : reply.body);
        if (!kind.empty() && kind.back() == '\n') kind.pop_back();
        log_->refused(kind, SteadyClock::now());
    }
    MHD_Response* res = MHD_create_response_from_buffer(
        reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!res) return MHD_NO;
    MHD_add_response_header(res, MHD_HTTP_HEADER_CONTENT_TYPE, reply.content_type.c_str());
    if (allow_post) MHD_add_response_header(res, MHD_HTTP_HEADER_ALLOW, "POST");
    for (const auto& [name, value] : req.headers) MHD_add_response_header(res, name, value.c_str());
    if (req.close || conn.requests >= limits_.keep_alive_requests || stopping_)
        MHD_add_response_header(res, MHD_HTTP_HEADER_CONNECTION, "close");
    const MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(reply.status), res);
    MHD_destroy_response(res);
    return queued;
}

BoardServer::BoardServer(ScoreHandler& handler, const ReadyBoards& ready, const Store& store,
                         ServerLimits limits, RefusalLog* log)
    : http_(std::make_unique<Http>(handler, ready, store, limits, log)) {}

BoardServer::~BoardServer() = default;

int BoardServer::bind(const std::string& address, int port) { return http_->bind(address, port); }

bool BoardServer::run() { return http_->run(); }

void BoardServer::stop() { http_->stop(); }

}  // namespace quorvex::board
