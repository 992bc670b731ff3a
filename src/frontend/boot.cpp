#include "frontend/boot.h"

#include "frontend/options.h"
#include "shared/savefile.h"

namespace quorvex {

void globalresset::create() {
    AppState& a = app();
    a.replay.close();
    a.replaying = 0;
    a.replayrecent = 0;
    a.boardreplay = nullptr;
    a.controlscale = 1;
    a.tilt = 1;
    a.resset = 0;
    a.sliderdistance = 0;
    a.playername.clear();

    {
        SaveFile save(world().storage());
        // The slider only ever stores values between its ends; anything else came from a
        // damaged or edited file and is brought back to the nearer end, so the touch pad
        // and the preview pad are never drawn thousands of times their size.
        a.controlscale = clamp_num(save.read("controlscale", 1), 0.5, 1.5);
        a.sliderdistance = clamp_num(save.read("sliderdistance", 96), 0, optionsslider::track_w);
        a.playername = save.read_text("playername", "Anonymous");
    }

    // The stored "tilt" is never read: every start begins with stick steering.
    a.tilt = 1;
    world().random.seed_from_clock();
    if (is_phone(platform())) world().system().keep_screen_awake();
    world().goto_screen(Screen::menu);
}

}  // namespace quorvex
