#include "modes/music.h"

#include "modes/energymonitor.h"
#include "modes/pacifism.h"
#include "modes/rush.h"
#include "shared/savefile.h"
#include "shared/mode_table.h"

namespace quorvex {

namespace {

constexpr std::string_view menu_track = "music_menu";

// A flag is 0 or 1; anything else in the file (a hand edit, a damaged line) reads as 0, the
// default: music and sound on, as in a new game.
Num stored_flag(const SaveFile& save, std::string_view key) {
    const Num v = save.read(key, 0);
    return v == Num(1) ? Num(1) : Num(0);
}

// The mode of the run controller standing in the screen, if any.
const ModeInfo* running_mode(World& w) {
    if (w.exists<energymonitor>()) return &mode_info(Mode::endless);
    if (w.exists<rushenergymonitor>()) return &mode_info(Mode::rush);
    if (w.exists<pacenergymonitor>()) return &mode_info(Mode::pacifism);
    return nullptr;
}

}  // namespace

void keep_menu_music(World& w) {
    if (!w.app.musicmute.on() && !w.audio().music_playing(menu_track)) w.audio().play_music(menu_track, true);
}

// The flags are read each time the menu starts, so they always follow the file.
void menuaudiocontrol::create() {
    const SaveFile save(world().storage());
    app().musicmute = stored_flag(save, "musicmute");
    app().soundmute = stored_flag(save, "soundmute");
}

void menuaudiocontrol::step() { keep_menu_music(world()); }

// Whatever played before stops, whatever the flags say: an arena never carries the menu's
// track in.
void gamemusiccontrol::create() {
    world().audio().stop_music();
    if (app().musicmute.on()) return;
    if (const ModeInfo* m = running_mode(world())) world().audio().play_music(m->music, m->music_loops);
}

// The track follows the pause. A track that a death or time-up stopped stays stopped:
// resuming only resumes what is there.
void gamemusiccontrol::step() {
    if (app().musicmute.on()) return;
    Audio& audio = world().audio();
    if (run().pause.on()) {
        if (!audio.music_paused()) audio.pause_music();
    } else if (audio.music_paused()) {
        audio.resume_music();
    }
}

}  // namespace quorvex
