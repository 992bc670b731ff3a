// The score-board service under a slow siege on loopback: the real program, started on a free
// port, while one address (127.0.0.1) holds many connections that send nothing and more that
// drip a byte a second, and a player at another address (127.0.0.2) posts and reads as the
// game does, one request per connection. Prints how many of the siege's connections the
// service holds, the player's latency percentiles and failures, and how long the service
// takes to stop on SIGTERM with the siege still on. Bounded: it runs for the seconds given,
// then stops the service, and every wait has a limit.
//
//   quorvex_board_siege PROGRAM [--idle N] [--drip N] [--seconds S]
//   quorvex_board_siege --in-process [...]
//
// --in-process runs the service's server in this process instead, with the caps on
// connections raised above the siege's, so that the service holds every one of them: what
// is measured then is the event loop itself, not the cap; its stop is timed as a call.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board_server.h"
#include "board_store.h"
#include "flood_gate.h"
#include "group_commit.h"
#include "ready_boards.h"
#include "score_handler.h"

extern char** environ;

namespace {

using SteadyClock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p / 100.0 * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// A TCP socket to 127.0.0.1:port from `source`, not yet connected (non-blocking connect).
int open_from(const char* source, int port, bool blocking) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0) return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The siege: slots that hold a connection each, reopened at most once a second when the
// service closes theirs.
class Siege {
public:
    Siege(int port, int idle, int drip, std::string drip_text)
        : port_(port), drip_text_(std::move(drip_text)), slots_(static_cast<std::size_t>(idle + drip)) {
        for (std::size_t i = 0; i < slots_.size(); ++i) slots_[i].drips = i >= static_cast<std::size_t>(idle);
    }
    ~Siege() { stop(); }

    void start() { thread_ = std::thread([this] { loop(); }); }
    void stop() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
        for (auto& s : slots_)
            if (s.fd >= 0) ::close(s.fd);
        for (auto& s : slots_) s.fd = -1;
    }
    [[nodiscard]] int held() const { return held_; }
    [[nodiscard]] long reopened() const { return reopened_; }

private:
    struct Slot {
        int fd = -1;
        bool drips = false;
        std::size_t sent = 0;
        SteadyClock::time_point next_open{};
        SteadyClock::time_point next_drip{};
    };

    void loop() {
        std::vector<pollfd> fds;
        std::vector<std::size_t> of;
        while (running_) {
            const auto now = SteadyClock::now();
            fds.clear();
            of.clear();
            int open_now = 0;
            for (std::size_t i = 0; i < slots_.size(); ++i) {
                Slot& s = slots_[i];
                if (s.fd < 0 && now >= s.next_open) {
                    s.fd = open_from("127.0.0.1", port_, false);
                    s.sent = 0;
                    s.next_open = now + std::chrono::seconds(1);
                    s.next_drip = now + std::chrono::seconds(1);
                    ++reopened_;
                }
                if (s.fd < 0) continue;
                if (s.drips && now >= s.next_drip) {
                    // One byte of a request that would take minutes to finish.
                    const char b = drip_text_[s.sent % drip_text_.size()];
                    if (::send(s.fd, &b, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) ++s.sent;
                    s.next_drip = now + std::chrono::seconds(1);
                }
                ++open_now;
                fds.push_back({s.fd, POLLIN | POLLRDHUP, 0});
                of.push_back(i);
            }
            held_ = open_now;
            ::poll(fds.data(), fds.size(), 20);
            for (std::size_t k = 0; k < fds.size(); ++k) {
                if (!(fds[k].revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR))) continue;
                char buf[4096];
                const ssize_t n = ::recv(fds[k].fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n > 0) continue;  // a reply (a refusal): read and wait for the close
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
                ::close(fds[k].fd);
                slots_[of[k]].fd = -1;
            }
        }
    }

    int port_;
    std::string drip_text_;
    std::vector<Slot> slots_;
    std::atomic<bool> running_{true};
    std::atomic<int> held_{0};
    std::atomic<long> reopened_{0};
    std::thread thread_;
};

// One request as the game sends it, on a connection of its own from 127.0.0.2: the status,
// or 0 when there was no reply within the limit.
int one_request(int port, const std::string& target, std::chrono::milliseconds limit) {
    const int fd = open_from("127.0.0.2", port, true);
    if (fd < 0) return 0;
    const auto ms = static_cast<long>(limit.count());
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    const std::string req = "POST " + target +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    std::string reply;
    if (::send(fd, req.data(), req.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(req.size())) {
        char buf[4096];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) reply.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (reply.rfind("HTTP/1.", 0) != 0 || reply.size() < 12) return 0;
    return std::atoi(reply.c_str() + 9);
}

// The service's parts in this process, every cap on connections above the siege's.
struct InProcess {
    explicit InProcess(const std::string& db)
        : store(made(db)), ready(store), commit(store, ready), gate({1e9, 1e9, 4096}),
          verdicts(store, std::chrono::seconds(2), quorvex::board::VerdictWait::Run::by_hand),
          verifiers(store, ready, {0}, {}), handler(store, ready, commit, gate, {verifiers, verdicts, true}),
          server(handler, ready, store, limits()) {
        port = server.bind("127.0.0.1", 0);
        if (port > 0) serving = std::thread([this] { server.run(); });
        for (const auto& b : store.boards())
            if (b.mode_id == "rush") tag = b.tag;
    }
    // The boards made first, so the handler learns their tags.
    static const std::string& made(const std::string& db) {
        quorvex::board::BoardStore(db).ensure_boards(quorvex::board::system_random_chars);
        return db;
    }
    static quorvex::board::ServerLimits limits() {
        quorvex::board::ServerLimits l;
        l.per_address = 10000;
        l.connections = 10000;
        return l;
    }
    double stop_ms() {
        const auto t0 = SteadyClock::now();
        server.stop();
        if (serving.joinable()) serving.join();
        commit.stop();
        return Ms(SteadyClock::now() - t0).count();
    }
    quorvex::board::BoardStore store;
    quorvex::board::ReadyBoards ready;
    quorvex::board::GroupCommit commit;
    quorvex::board::FloodGate gate;
    // The siege's posts carry no run: open boards keep them as posted.
    quorvex::board::VerdictWait verdicts;
    quorvex::board::RunVerifiers verifiers;
    quorvex::board::ScoreHandler handler;
    quorvex::board::BoardServer server;
    int port = -1;
    std::string tag;
    std::thread serving;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quorvex_board_siege PROGRAM [--idle N] [--drip N] [--seconds S]\n");
        return 2;
    }
    const std::string program = argv[1];
    int idle = 1000, drip = 200, seconds = 10;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--idle" && i + 1 < argc) idle = std::clamp(std::atoi(argv[++i]), 0, 5000);
        else if (a == "--drip" && i + 1 < argc) drip = std::clamp(std::atoi(argv[++i]), 0, 5000);
        else if (a == "--seconds" && i + 1 < argc) seconds = std::clamp(std::atoi(argv[++i]), 1, 120);
        else {
            std::fprintf(stderr, "quorvex_board_siege: unknown option '%s'\n", a.c_str());
            return 2;
        }
    }

    std::string dir = (std::filesystem::temp_directory_path() / "board-siege-XXXXXX").string();
    if (!mkdtemp(dir.data())) return 1;
    const std::string out = dir + "/out", err = dir + "/err", db = dir + "/board.db";
    std::unique_ptr<InProcess> inside;
    pid_t pid = -1;
    int port = -1;
    std::string tag;
    if (program == "--in-process") {
        inside = std::make_unique<InProcess>(db);
        port = inside->port;
        tag = inside->tag;
    } else {
        // The player's requests are many from one address: the flood gate is opened wide, the
        // limits on connections and their deadlines stay as shipped.
        std::vector<std::string> args = {program, "--port", "0", "--db", db, "--rate", "1000000",
                                         "--burst", "1000000"};
        std::vector<char*> argv_c;
        for (auto& a : args) argv_c.push_back(a.data());
        argv_c.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv_c.data(), environ) != 0) return 1;
        posix_spawn_file_actions_destroy(&fa);

        std::smatch m;
        const std::regex listening("listening on 127\\.0\\.0\\.1 port ([0-9]+)");
        for (int i = 0; i < 400 && port < 0; ++i) {
            const std::string text = slurp(err);
            if (std::regex_search(text, m, listening)) port = std::stoi(m[1]);
            else std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        const std::string ini = slurp(out);
        if (std::regex_search(ini, m, std::regex("board_tag_rush = ([a-z0-9]+)"))) tag = m[1];
    }
    if (port < 0 || tag.empty()) {
        std::fprintf(stderr, "quorvex_board_siege: the service did not start\n");
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        return 1;
    }

    std::printf("quorvex-board siege: %d idle and %d dripping connections from 127.0.0.1, "
                "a player at 127.0.0.2, %d s\n", idle, drip, seconds);
    Siege siege(port, idle, drip, "POST /handle_score.php?tagid=" + tag + "&getscore=10 HTTP/1.1\r\n");
    siege.start();
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the siege in place first

    std::vector<double> latencies;
    int failed = 0, answered = 0, held_max = 0;
    const auto until = SteadyClock::now() + std::chrono::seconds(seconds);
    for (int i = 0; SteadyClock::now() < until; ++i) {
        const std::string target = i % 2 ? "/handle_score.php?tagid=" + tag + "&getscore=10"
                                         : "/handle_score.php?tagid=" + tag + "&player=p" +
                                               std::to_string(i % 500) + "&score=" + std::to_string(i);
        const auto t0 = SteadyClock::now();
        const int status = one_request(port, target, std::chrono::seconds(5));
        latencies.push_back(Ms(SteadyClock::now() - t0).count());
        if (status == 200) ++answered;
        else ++failed;
        held_max = std::max(held_max, siege.held());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const int held_end = siege.held();

    // SIGTERM (or the stop call) with the siege still on.
    bool ended = false;
    double stop_ms = 0;
    if (inside) {
        stop_ms = inside->stop_ms();
        ended = true;
    } else {
        const auto t0 = SteadyClock::now();
        kill(pid, SIGTERM);
        int status = 0;
        while (SteadyClock::now() - t0 < std::chrono::seconds(20)) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        stop_ms = Ms(SteadyClock::now() - t0).count();
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    siege.stop();

    std::printf("siege    held by the service: %d at most, %d at the end; %ld connects\n", held_max,
                held_end, siege.reopened());
    std::printf("player   %zu requests  answered 200: %d  failed: %d  p50 %.2f ms  p99 %.2f ms  max %.2f ms\n",
                latencies.size(), answered, failed, percentile(latencies, 50), percentile(latencies, 99),
                percentile(latencies, 100));
    std::printf("%s  %s after %.0f ms%s\n", inside ? "stop()  " : "SIGTERM", ended ? "stopped" : "still running",
                stop_ms, ended ? "" : " (killed)");
    inside.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
