#include "video/replay_film.h"

#include "frontend/theatre.h"

namespace quorvex {

ReplayFilm::ReplayFilm(int width, int height, const SoundBank& bank)
    : picture_(width, height), canvas_(picture_), audio_(bank) {
    display_.display_w = display_.window_w = width;
    display_.display_h = display_.window_h = height;
}

std::unique_ptr<ReplayFilm> ReplayFilm::open(const std::string& path, const ModeInfo& mode, int width, int height,
                                             const SoundBank& bank) {
    std::unique_ptr<ReplayFilm> film(new ReplayFilm(width, height, bank));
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

void ReplayFilm::play_step() {
    playback_->step();
    world().draw();
}

bool ReplayFilm::next() {
    if (playback_->over()) return false;
    play_step();
    ++steps_;
    if (playback_->over() && playback_->result().frames < steps_) return false;
    sound_.clear();
    audio_.mix_step(sound_);
    return true;
}

}  // namespace quorvex
