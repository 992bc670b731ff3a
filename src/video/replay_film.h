#pragma once
// A replay played headless through the game's rules, every step drawn by the game's own
// canvas onto a picture in memory and its sound mixed by the game's own mixer: the
// Theatre's playback, a step's pictures and its 1/30 s of sound at a time, without a window.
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
    // game does. `fps` is 30 (a picture a step) or 60 (two). `bank` must hold every piece
    // already and outlive the film.
    [[nodiscard]] static std::unique_ptr<ReplayFilm> open(const std::string& path, const ModeInfo& mode,
                                                          int width, int height, int fps, const SoundBank& bank);

    // Plays the next step and mixes its sound; false once the playback is over, or when the
    // step was not part of the run (a dead ship's countdown that the player cut short ends
    // the run a frame before the file runs out). It draws nothing.
    bool next();
    // The pictures each step makes: one at 30 a second; at 60, the one half way from the
    // step before, then the step's own.
    [[nodiscard]] int pictures_per_step() const { return pictures_per_step_; }
    // Draws picture `k` (from 1) of the step just played: the one place that asks the game
    // to draw.
    SdlPicture& draw_picture(int k);
    // The sound of the step just played: `OfflineAudio::frames_per_step` stereo frames.
    [[nodiscard]] const std::vector<std::int16_t>& sound() const { return sound_; }
    [[nodiscard]] std::int64_t steps() const { return steps_; }
    [[nodiscard]] ReplayResult result() const { return playback_->result(); }
    [[nodiscard]] World& world() { return playback_->world(); }

private:
    ReplayFilm(int width, int height, int pictures_per_step, const SoundBank& bank);

    SdlPicture picture_;
    SdlCanvas canvas_;
    OfflineAudio audio_;
    FixedDisplay display_;
    std::unique_ptr<ReplayPlayback> playback_;
    std::vector<std::int16_t> sound_;
    std::int64_t steps_ = 0;
    int pictures_per_step_ = 1;
};

}  // namespace quorvex
