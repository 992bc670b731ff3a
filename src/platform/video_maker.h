#pragma once
// A replay written as a video by a program beside the game (quorvex-video, a package of its
// own), while the game runs on: the Theatre starts it and shows how far it has got.
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvex {

class VideoMaker {
public:
    enum class State : std::uint8_t {
        idle,     // nothing being written
        writing,  // `progress` tells how far
        done,     // the video is written: `video` names it (told once, then idle)
        failed,   // the program ended without a video (told once, then idle)
        missing,  // the program is not installed (told once, then idle)
    };
    // The package that brings the program, which the game names when it is missing.
    static constexpr std::string_view package = "quorvex-video";

    virtual ~VideoMaker() = default;
    // Starts writing `replay`, a file of the save folder played in `mode` ("rush", ...), into
    // the save folder's videos/. Ignored while a video is being written.
    virtual void start(std::string_view replay, std::string_view mode) = 0;
    // Once a frame: how the writing stands.
    virtual State poll() = 0;
    // 0 to 1 while writing.
    [[nodiscard]] virtual double progress() const = 0;
    // The last video written, as its place below the save folder ("videos/...").
    [[nodiscard]] virtual const std::string& video() const = 0;
};

}  // namespace quorvex
