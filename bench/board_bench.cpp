// The longest frame of the game while it talks to a board that is down, slow (a listener
// that never answers) or answering garbage, against a build with no board at all. Ten
// seconds of the game at its own 30 frames a second, over the real network layer: the
// leaderboards page with a mode button pressed every sixth frame and, every three
// seconds, a result screen posting a new best. The result screen's frame also writes the
// save file to disk, whose sync costs what the disk makes it cost: the longest frame of the
// page alone is reported beside the longest of all.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "core/world.h"
#include "frontend/leaderboards.h"
#include "frontend/screens.h"
#include "platform/curl/curl_http.h"
#include "platform/headless.h"
#include "platform/posix/file_storage.h"
#include "shared/board.h"

namespace quorvex {
namespace {

// A loopback socket that either says nothing or answers every request with junk.
class Listener {
public:
    enum class Kind { silent, garbage };
    explicit Listener(Kind kind) : kind_(kind) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 64);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        if (kind_ == Kind::garbage) serving_ = std::thread([this] { serve(); });
    }
    ~Listener() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        if (serving_.joinable()) serving_.join();
    }
    int port = 0;

private:
    void serve() {
        std::mt19937 rng(7);
        int n = 0;
        while (!stop_) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) break;
            char buf[2048];
            (void)::recv(c, buf, sizeof buf, 0);
            std::string junk(4000, ' ');
            for (char& ch : junk) ch = static_cast<char>(rng() % 256);
            // Half of it dressed as a web reply, half plain noise.
            const std::string reply = (n++ % 2 == 0)
                ? "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(junk.size()) + "\r\n\r\n" + junk
                : junk;
            (void)::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }
    Kind kind_;
    int fd_ = -1;
    std::thread serving_;
    std::atomic<bool> stop_{false};
};

int closed_port() {
    Listener l(Listener::Kind::silent);
    return l.port;
}

// The real network layer, timed at the two calls a frame makes of it.
class TimedHttp final : public Http {
public:
    std::uint64_t post(const HttpRequest& request) override {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t id = real.post(request);
        note(start);
        return id;
    }
    std::uint64_t get(const HttpGet& request) override {
        const auto start = std::chrono::steady_clock::now();
        const std::uint64_t id = real.get(request);
        note(start);
        return id;
    }
    std::vector<HttpReply> poll() override {
        const auto start = std::chrono::steady_clock::now();
        auto replies = real.poll();
        note(start);
        return replies;
    }
    CurlHttp real;
    double longest_call_us = 0;

private:
    void note(std::chrono::steady_clock::time_point start) {
        const auto took = std::chrono::steady_clock::now() - start;
        longest_call_us = std::max(longest_call_us, std::chrono::duration<double, std::micro>(took).count());
    }
};

struct Game : HeadlessDevices {
    explicit Game(const std::string& endpoint)
        : dir(std::filesystem::temp_directory_path() / ("quorvex-boardbench-" + std::to_string(std::random_device{}()))),
          storage((std::filesystem::create_directories(dir), dir.string())),
          world(Services{canvas, audio, storage, display, system}, PlatformKind::linux, make_screen_table()) {
        canvas.recording = false;
        board.set(BoardSettings::endpoint_setting, endpoint);
        for (const ModeInfo& m : mode_table) board.set(m.board_tag_setting, "q7x2k9m4p1" + std::string(m.id) + "h3n8z");
        use_board(world, &board);
        world.http = &http;
        world.app.playername = "Bench";
    }
    ~Game() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    FileStorage storage;
    BoardSettings board;
    TimedHttp http;
    World world;
};

InputFrame at(const Instance& b, bool down) {
    InputFrame in;
    in.pointer_x = b.x.raw() + 10;
    in.pointer_y = b.y.raw() + 10;
    in.pointer_pressed = down;
    in.pointer_held = down;
    in.pointer_released = !down;
    return in;
}

void run_game(benchmark::State& state, const std::string& endpoint) {
    using Clock = std::chrono::steady_clock;
    constexpr int frames = 300;  // ten seconds
    const auto frame_time = std::chrono::nanoseconds(1000000000 / 30);
    std::vector<double> times;
    double longest_on_page = 0;  // frames that write no save file
    double longest_call = 0;     // of the network layer, within a frame
    int requests = 0;
    for (auto _ : state) {
        Game g(endpoint);
        g.world.start(Screen::leaderboards);
        auto due = Clock::now();
        // The first result screen and the first pictures cost what they cost with or
        // without a board: a warm-up second and a half, not measured.
        constexpr int warm = 45;
        for (int f = -warm; f < frames; ++f) {
            InputFrame in;
            bool saves = false;
            if ((f + 90) % 90 == 89 || f == -warm + 1) {
                saves = true;
                // A new best on a result screen, then straight back to the page.
                g.world.run.score = 1000 + f;
                g.world.goto_screen(Screen::gameover);
                ++requests;
            } else if (g.world.screen() == Screen::gameover) {
                g.world.goto_screen(Screen::leaderboards);
                ++requests;
            } else if ((f + 90) % 6 == 0 || (f + 90) % 6 == 1) {
                Instance* b = nullptr;
                switch ((f + 90) / 6 % 3) {
                    case 0: b = g.world.first<showendscores>(); break;
                    case 1: b = g.world.first<showpacscores>(); break;
                    default: b = g.world.first<showrushscores>(); break;
                }
                if (b) in = at(*b, (f + 90) % 6 == 0);
                requests += (f + 90) % 6 == 1 ? 1 : 0;
            }
            const auto start = Clock::now();
            g.world.frame(in);
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            if (f >= 0) times.push_back(us);
            if (f >= 0 && !saves) longest_on_page = std::max(longest_on_page, us);
            due += frame_time;
            std::this_thread::sleep_until(due);
        }
        longest_call = g.http.longest_call_us;
    }
    std::sort(times.begin(), times.end());
    double total = 0;
    for (const double t : times) total += t;
    state.counters["longest_frame_us"] = times.back();
    state.counters["longest_page_frame_us"] = longest_on_page;
    state.counters["longest_http_call_us"] = longest_call;
    state.counters["p99_frame_us"] = times[times.size() * 99 / 100];
    state.counters["mean_frame_us"] = total / static_cast<double>(times.size());
    state.counters["requests"] = requests;
}

void BM_BoardNone(benchmark::State& state) { run_game(state, ""); }
void BM_BoardDown(benchmark::State& state) {
    run_game(state, "http://127.0.0.1:" + std::to_string(closed_port()) + "/handle_score.php");
}
void BM_BoardSlow(benchmark::State& state) {
    Listener silent(Listener::Kind::silent);
    run_game(state, "http://127.0.0.1:" + std::to_string(silent.port) + "/handle_score.php");
}
void BM_BoardGarbage(benchmark::State& state) {
    Listener junk(Listener::Kind::garbage);
    run_game(state, "http://127.0.0.1:" + std::to_string(junk.port) + "/handle_score.php");
}

BENCHMARK(BM_BoardNone)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardDown)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardSlow)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardGarbage)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvex
