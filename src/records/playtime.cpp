#include "records/playtime.h"

#include <cmath>

#include "shared/gamecenter.h"
#include "shared/savefile.h"
#include "shared/mode_table.h"

namespace quorvex {

namespace {

// A stored total that no run of the game can have produced (a hand-edited or damaged file)
// starts the count afresh instead of showing nonsense for ever after: below 0, or past what
// a 64-bit frame count holds.
Num usable_playtime(Num stored) {
    const double v = stored.raw();
    if (!std::isfinite(v) || v < 0 || v >= 9223372036854775807.0) return 0;
    return stored;
}

// Whole units of `unit` in `rest`; `rest` keeps what is left over.
Num take_whole(double& rest, double unit) {
    const double n = std::floor(rest / unit);
    rest -= n * unit;
    return n;
}

}  // namespace

PlayTimeSplit split_playtime(Num playtime) {
    double rest = std::max(0.0, std::floor(playtime.raw()));
    PlayTimeSplit t;
    t.days = take_whole(rest, frames_per_day);
    t.hours = take_whole(rest, frames_per_hour);
    t.minutes = take_whole(rest, frames_per_minute);
    t.seconds = take_whole(rest, frames_per_second);
    return t;
}

std::string playtime_text(const PlayTimeSplit& t) {
    const std::string s = to_text(t.seconds) + "s";
    const std::string m = to_text(t.minutes) + "m " + s;
    const std::string h = to_text(t.hours) + "h " + m;
    if (t.days > 0) return to_text(t.days) + "d " + h;
    if (t.hours > 0) return h;
    if (t.minutes > 0) return m;
    return s;
}

void playtimecounter::create() {
    persistent = true;
    visible = false;
    AppState& a = app();
    a.playtime = 0;
    a.gclogin = 0;
    {
        SaveFile save(world().storage());
        a.playtime = usable_playtime(save.read("playtime", 0));
        if (platform() == PlatformKind::ios) a.gclogin = save.read("gclogin", 0);
    }
    // A player who logged in to Game Center once is logged in again at every start; the
    // log-in itself belongs to the Game Center service and is called from here.
    gamecenter_login_at_start(world());
    // The menu's floating logo and turning planet begin each run of the program from rest.
    a.logohover = 0;
    a.planetrotation = 0;
    savecount = 0;
}

void playtimecounter::step() {
    AppState& a = app();
    a.playtime += 1;
    savecount += 1;
    if (savecount >= write_every) {
        SaveFile(world().storage()).write("playtime", a.playtime);
        savecount = 0;
    }
}

void statsdisplay::draw(Canvas& canvas) const {
    const Num best = SaveFile(world().storage()).read(mode_info(Mode::endless).best_key, 0);
    canvas.text(Font::hud, 128, (world().room_height - 64).raw(), "TOP SCORE: " + to_text(best),
                Align::left, white, 1);
}

}  // namespace quorvex
