#include "frontend/boot.h"

#include "shared/savefile.h"

namespace quorvex {

void globalresset::create() {
    AppState& a = app();
    a.replay.close();
    a.replaying = 0;
    a.replayrecent = 0;
    a.controlscale = 1;
    a.tilt = 1;
    a.resset = 0;
    a.sliderdistance = 0;
    a.playername.clear();

    {
        SaveFile save(world().storage());
        a.controlscale = save.read("controlscale", 1);
        a.sliderdistance = save.read("sliderdistance", 96);
        a.playername = save.read_text("playername", "Anonymous");
    }

    // The stored "tilt" is never read: every start begins with stick steering.
    a.tilt = 1;
    world().random.seed_from_clock();
    if (is_phone(platform())) world().system().keep_screen_awake();
    world().goto_screen(Screen::menu);
}

}  // namespace quorvex
