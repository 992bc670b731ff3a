#pragma once
// Game Center's log-in choice: kept in the save file as `gclogin` on iOS, so a player who
// logged in once is logged in at every start until they log out.
namespace quorvex {

class World;

// The log-in at start-up, run by the play-time counter once it has loaded `gclogin` (on
// iOS only; 0 elsewhere): when it is 1, logs in.
void gamecenter_login_at_start(World& w);

// The Game Center screen's two buttons: remember the choice, then log in (and show the
// boards when the service is there) or log out.
void gamecenter_show_scores(World& w);
void gamecenter_log_out(World& w);

}  // namespace quorvex
