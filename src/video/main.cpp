// quorvex-video: a replay written as a video, with the game's own drawing and sound.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "platform/posix/quit_signals.h"
#include "video/video_command.h"

int main(int argc, char** argv) {
    const quorvex::ParsedVideoLine line = quorvex::parse_video_line(argc, argv);
    if (!line.ok()) {
        std::fprintf(stderr, "quorvex-video: %s\n", line.error.c_str());
        return 2;
    }
    if (line.options.help || line.options.version) {
        const std::string text = line.options.help ? quorvex::video_usage_text() : quorvex::video_version_text();
        errno = 0;
        const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
        if (written) return 0;
        // A full disk or a closed pipe: the text did not reach its reader.
        std::fprintf(stderr, "quorvex-video: cannot write to standard output: %s\n",
                     std::strerror(errno != 0 ? errno : EIO));
        return 1;
    }
    // Beside the game, the game's frames come first. Set before any thread starts, so every
    // thread of the encoder takes it too.
    if (line.options.background) setpriority(PRIO_PROCESS, 0, 10);
    // Interrupt, terminate, hang-up and quit end the run between two pictures, and the
    // half-written video goes.
    quorvex::catch_quit_signals();
    quorvex::VideoRun run{std::cout, std::cerr, isatty(STDERR_FILENO) == 1,
                          [] {
                              using namespace std::chrono;
                              return duration<double>(steady_clock::now().time_since_epoch()).count();
                          },
                          [] { return quorvex::quit_signalled(); }};
    try {
        return quorvex::video_command(line.options, run);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvex-video: %s\n", e.what());
        return 1;
    }
}
