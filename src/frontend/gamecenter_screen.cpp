/*
 * Both buttons set themselves up like any touch button, then destroy themselves off iOS; a press
 * goes to the shared Game Center calls.
 */
#include "frontend/gamecenter_screen.h"

#include "shared/gamecenter.h"

namespace quorvex {

void gcscores::create() {
    touchbutton::create();
    if (platform() != PlatformKind::ios) destroy();
}

void gcscores::action() { gamecenter_show_scores(world()); }

void gclogout::create() {
    touchbutton::create();
    if (platform() != PlatformKind::ios) destroy();
}

void gclogout::action() { gamecenter_log_out(world()); }

}  // namespace quorvex
