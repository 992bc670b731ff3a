/*
 * Runs a video program as a child process and turns its standard error and exit status into states
 * the game can poll. A start makes a pipe, spawns the program and keeps the pipe's read end; each
 * poll then drains that pipe, checks for the child's end without blocking and reports the result.
 * child_ above zero marks a run in progress, while told_ carries a failed start over to the next
 * poll.
 */
#include "platform/posix/child_video.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <vector>

extern char** environ;

namespace quorvex {

namespace {

// videos/<mode>-<replay's name>-<local time>.webm: a new name for every video, which sorts by
// when it was made.
std::string video_name(std::string_view replay, std::string_view mode) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = "videos/";
    name += mode;
    name += '-';
    // The stem drops folders and the last extension, so "replays/run7.txt" gives "run7".
    name += std::filesystem::path(std::string(replay)).stem().string();
    name += '-';
    name += stamp;
    name += ".webm";
    return name;
}

}  // namespace

ChildVideoMaker::ChildVideoMaker(std::string save_dir, std::string program)
    : dir_(std::move(save_dir)), program_(std::move(program)) {}

ChildVideoMaker::~ChildVideoMaker() {
    // The guard matters beyond saving work: kill with -1 would signal every process the game may
    // signal. The wait after it collects the child, so no zombie stays behind.
    if (child_ > 0) {
        ::kill(child_, SIGTERM);
        int status = 0;
        ::waitpid(child_, &status, 0);
    }
    if (progress_fd_ >= 0) ::close(progress_fd_);
}

void ChildVideoMaker::start(std::string_view replay, std::string_view mode) {
    if (child_ > 0) return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(dir_) / "videos", ec);
    const std::string name = video_name(replay, mode);
    const std::string replay_path = (std::filesystem::path(dir_) / std::string(replay)).string();
    const std::string out_path = (std::filesystem::path(dir_) / name).string();
    const std::string mode_text(mode);

    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child; the duplicate made on its standard
    // error below does not carry the flag and stays open.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        told_ = State::failed;
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    std::vector<std::string> args = {program_, "--replay", replay_path, "--mode", mode_text, "--out", out_path,
                                     "--background"};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay unchanged until the spawn returns.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, program_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        told_ = spawned == ENOENT || spawned == EACCES ? State::missing : State::failed;
        return;
    }
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    child_ = pid;
    progress_fd_ = fds[0];
    progress_ = 0;
    pending_.clear();
    writing_ = name;
    told_ = State::idle;
}

void ChildVideoMaker::read_progress() {
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(progress_fd_, buf, sizeof buf);
        // End of file, an empty pipe and a read error all just end this round; the exit status
        // decides the outcome.
        if (n <= 0) break;
        pending_.append(buf, static_cast<std::size_t>(n));
    }
    // Lines "progress DONE TOTAL"; the last whole one counts.
    std::size_t end = 0;
    while ((end = pending_.find('\n')) != std::string::npos) {
        const std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        long long done = 0, total = 0;
        const char* p = line.data();
        const char* e = p + line.size();
        if (line.rfind("progress ", 0) != 0) continue;
        p += 9;
        auto r = std::from_chars(p, e, done);
        // A line that ends after the first number is dropped here, which also keeps r.ptr + 1
        // within the line.
        if (r.ec != std::errc() || r.ptr == e) continue;
        r = std::from_chars(r.ptr + 1, e, total);
        // "progress 30 120" gives 0.25; a total of zero never reaches the division.
        if (r.ec == std::errc() && total > 0) progress_ = static_cast<double>(done) / static_cast<double>(total);
    }
}

void ChildVideoMaker::reset() {
    if (progress_fd_ >= 0) ::close(progress_fd_);
    progress_fd_ = -1;
    child_ = -1;
    progress_ = 0;
}

VideoMaker::State ChildVideoMaker::poll() {
    if (child_ <= 0) {
        // A failed start is told once, then polls return idle.
        const State t = told_;
        told_ = State::idle;
        return t;
    }
    // Draining on every poll also keeps the child from blocking on a full pipe.
    read_progress();
    int status = 0;
    const pid_t ended = ::waitpid(child_, &status, WNOHANG);
    if (ended == 0) return State::writing;
    reset();
    // A program on the PATH that cannot be run (exit 127 from the loader) is as good as none.
    if (ended == -1 || !WIFEXITED(status)) return State::failed;
    if (WEXITSTATUS(status) == 0) {
        // Set only on success, so a failed run leaves the previous video's name; reset leaves
        // writing_ alone for this.
        video_ = writing_;
        return State::done;
    }
    return WEXITSTATUS(status) == 127 ? State::missing : State::failed;
}

}  // namespace quorvex
