#include "shared/gamecenter.h"

#include "core/world.h"
#include "shared/savefile.h"

namespace quorvex {

void gamecenter_login_at_start(World& w) {
    if (w.platform() == PlatformKind::ios && w.app.gclogin.on() && w.gameservice) w.gameservice->log_in();
}

void gamecenter_show_scores(World& w) {
    w.app.gclogin = 1;
    SaveFile(w.storage()).write("gclogin", w.app.gclogin);
    if (!w.gameservice) return;
    w.gameservice->log_in();
    // A log-in that did not work leaves nothing to show: no message, as everywhere.
    if (w.gameservice->available()) w.gameservice->show_leaderboards();
}

void gamecenter_log_out(World& w) {
    w.app.gclogin = 0;
    SaveFile(w.storage()).write("gclogin", w.app.gclogin);
    if (w.gameservice) w.gameservice->log_out();
}

}  // namespace quorvex
