#pragma once
// A replay played headless through the game's rules, every step drawn by the game's own
// canvas onto a picture in memory and its sound mixed by the game's own mixer: the
// Theatre's playback, a picture and 1/30 s of sound at a time, without a window.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/replay_runner.h"
#include "platform/headless.h"
#include "platform/sdl/sdl_canvas.h"
#include "platform/sdl/sdl_picture.h"
#include "video/offline_audio.h"

namespace quorvex {

class ReplayFilm {
public:
    // Null when the file cannot be read. The picture is `width` x `height`: the views are
    // what the display setup makes of a window of that size, letterboxed into it as the
    // game does. `bank` must hold every piece already and outlive the film.
    [[nodiscard]] static std::unique_ptr<ReplayFilm> open(const std::string& path, const ModeInfo& mode,
                                                          int width, int height, const SoundBank& bank);

    // Plays the next step and makes its picture and sound; false once the playback is
    // over, or when the step was not part of the run (a dead ship's countdown that the
    // player cut short ends the run a frame before the file runs out).
    bool next();
    [[nodiscard]] SdlPicture& picture() { return picture_; }
    // The sound of the step just played: `OfflineAudio::frames_per_step` stereo frames.
    [[nodiscard]] const std::vector<std::int16_t>& sound() const { return sound_; }
    [[nodiscard]] std::int64_t steps() const { return steps_; }
    [[nodiscard]] ReplayResult result() const { return playback_->result(); }
    [[nodiscard]] World& world() { return playback_->world(); }

private:
    ReplayFilm(int width, int height, const SoundBank& bank);
    // Plays one step and leaves its picture on the canvas: the one place that asks the game
    // to draw, once the step is done.
    void play_step();

    SdlPicture picture_;
    SdlCanvas canvas_;
    OfflineAudio audio_;
    FixedDisplay display_;
    std::unique_ptr<ReplayPlayback> playback_;
    std::vector<std::int16_t> sound_;
    std::int64_t steps_ = 0;
};

}  // namespace quorvex
