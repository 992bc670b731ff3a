#pragma once
// The whole of `quorvex-video`: its command line, its checks of what it is given, and the
// run that writes a replay as a video.
#include <functional>
#include <iosfwd>
#include <string>

#include "video/progress.h"

namespace quorvex {

struct VideoOptions {
    std::string replay;
    std::string mode;
    std::string out;
    int width = 1280;
    int height = 720;
    int fps = 30;
    bool help = false;
    bool version = false;
    // --background: for a program that waits on this one (the game's Theatre): progress as
    // lines "progress DONE TOTAL" on standard error, at a lower priority.
    bool background = false;
};

struct ParsedVideoLine {
    VideoOptions options;
    std::string error;  // empty when the line made sense; otherwise one line for stderr
    [[nodiscard]] bool ok() const { return error.empty(); }
};

[[nodiscard]] ParsedVideoLine parse_video_line(int argc, char* const* argv);
[[nodiscard]] std::string video_usage_text();
[[nodiscard]] std::string video_version_text();

// What a run meets outside: where its lines go, whether standard error is a terminal (the
// progress bar is only drawn there), its clock, and whether it was asked to stop (SIGINT).
struct VideoRun {
    std::ostream& out;
    std::ostream& err;
    bool progress = false;
    Progress::Clock clock;
    std::function<bool()> stop_requested;
};

// Exit codes: 0 written; 2 bad input or an output that cannot be made, before any picture
// is drawn; 1 writing failed; 130 stopped. A video not finished leaves nothing at `out`.
int video_command(const VideoOptions& options, VideoRun& run);

}  // namespace quorvex
