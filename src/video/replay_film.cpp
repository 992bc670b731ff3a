#include "video/replay_film.h"

#include "frontend/theatre.h"

namespace quorvex {

ReplayFilm::ReplayFilm(int width, int height, int pictures_per_step, const SoundBank& bank)
    : picture_(width, height), canvas_(picture_), audio_(bank), pictures_per_step_(pictures_per_step) {
    display_.display_w = display_.window_w = width;
    display_.display_h = display_.window_h = height;
}

std::unique_ptr<ReplayFilm> ReplayFilm::open(const std::string& path, const ModeInfo& mode, int width, int height,
                                             int fps, const SoundBank& bank) {
    const int pictures = fps > OfflineAudio::steps_per_second ? fps / OfflineAudio::steps_per_second : 1;
    std::unique_ptr<ReplayFilm> film(new ReplayFilm(width, height, pictures, bank));
    film->playback_ = ReplayPlayback::open(path, mode, PlatformKind::linux, film->canvas_, film->audio_, film->display_);
    if (!film->playback_) return nullptr;
    // The window the menu would have set up; the arena's view follows from it.
    AppState& app = film->world().app;
    app.resw = width;
    app.resh = height;
    app.resset = 1;
    film->playback_->enter_arena();
    // A video has no pointer to press the exit button with: it is not shown.
    if (replayescape* exit = film->world().first<replayescape>()) exit->visible = false;
    return film;
}

bool ReplayFilm::next() {
    if (playback_->over()) return false;
    playback_->step();
    ++steps_;
    if (playback_->over() && playback_->result().frames < steps_) return false;
    sound_.clear();
    audio_.mix_step(sound_);
    return true;
}

SdlPicture& ReplayFilm::draw_picture(int k) {
    // The last picture of a step is the step as it stands; those before it lie between it
    // and the step before, as the window shows them on a faster display.
    world().draw(static_cast<double>(k) / pictures_per_step_);
    return picture_;
}

}  // namespace quorvex
