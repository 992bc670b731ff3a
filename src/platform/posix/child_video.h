#pragma once
// quorvex-video run as a child process of the game: found on the PATH (or given), started
// with the replay's and the video's paths as its own arguments (no shell between), at a
// lower priority so that the game's frames stay on time, and read without waiting: its
// progress lines from standard error, its exit status when it ends. A game that quits
// while a video is being written stops the child, which leaves no half video.
#include <sys/types.h>

#include <string>

#include "platform/video_maker.h"

namespace quorvex {

class ChildVideoMaker final : public VideoMaker {
public:
    // `save_dir`: the game's save folder; `program`: a name looked up on the PATH, or a path.
    explicit ChildVideoMaker(std::string save_dir, std::string program = "quorvex-video");
    ~ChildVideoMaker() override;
    ChildVideoMaker(const ChildVideoMaker&) = delete;
    ChildVideoMaker& operator=(const ChildVideoMaker&) = delete;

    void start(std::string_view replay, std::string_view mode) override;
    State poll() override;
    [[nodiscard]] double progress() const override { return progress_; }
    [[nodiscard]] const std::string& video() const override { return video_; }

private:
    void read_progress();
    void reset();

    std::string dir_;
    std::string program_;
    pid_t child_ = -1;
    int progress_fd_ = -1;  // the child's standard error
    std::string pending_;   // a progress line read in part
    double progress_ = 0;
    std::string writing_;   // the video being written, below the save folder
    std::string video_;
    State told_ = State::idle;  // an end still to be told
};

}  // namespace quorvex
