#include "frontend/screens.h"

#include <initializer_list>

#include "arena/arenaborder.h"
#include "arena/player.h"
#include "arena/spawners.h"
#include "arena/touchpad.h"
#include "arena/trail.h"
#include "arena/wall.h"
#include "frontend/backgrounds.h"
#include "frontend/boot.h"
#include "frontend/buttons.h"
#include "frontend/controlpaddebug.h"
#include "frontend/credits.h"
#include "frontend/decorations.h"
#include "frontend/display_setup.h"
#include "frontend/flyby.h"
#include "frontend/gamecenter_screen.h"
#include "frontend/help.h"
#include "frontend/keyfocus.h"
#include "frontend/layout.h"
#include "frontend/later_screens.h"
#include "frontend/leaderboards.h"
#include "frontend/menudraw.h"
#include "frontend/menurow.h"
#include "frontend/options.h"
#include "frontend/quitconfirm.h"
#include "frontend/stats_screen.h"
#include "frontend/theatre.h"
#include "modes/banners.h"
#include "modes/energymonitor.h"
#include "modes/gameover.h"
#include "modes/modes.h"
#include "modes/music.h"
#include "records/playtime.h"
#include "records/replayrecorder.h"
#include "shared/mode_table.h"

namespace quorvex {

namespace {

// A front-end screen: the view shows all of it.
ScreenDef front(std::function<void(World&)> populate) {
    return ScreenDef{854, 480, 854, 480, std::move(populate)};
}

// A help page: taller than the view, whose centre comes to lie on the examples' line.
ScreenDef help_page(std::function<void(World&)> populate) {
    return ScreenDef{854, 2 * help_line_y, 854, 480, std::move(populate)};
}

// An arena: 2080 x 1312 with its centre at (1040, 656); the view follows the ship.
ScreenDef arena(std::function<void(World&)> populate) {
    return ScreenDef{2080, 1312, 1024, 576, std::move(populate)};
}

// Every screen but the main menu offers the back button at the bottom-left corner, the
// next-page buttons beside it.
constexpr double back_x = 24, next_x = 96;

void menu_screen(World& w) {
    w.create<menuaudiocontrol>(0, 0);  // first: the menu's entries show the flags it loads
    w.create<replayflagreset>(0, 0);
    w.create<bgcontrollermenu>(0, 0);
    w.create<planet>(766, 424);
    w.create<flaircontrol>(0, 0);
    w.create<floatinglogo>(menu_logo_x, menu_logo_y);
    w.create<menuplayer>(694, 112);
    w.create<drawfix>(0, 0);
    w.create<menures>(0, 0);
    w.create<menudraw>(0, 0);
    w.create<controlpaddebug>(0, 0);
    // The touchable entries lie under the list's own text.
    w.create<playrush>(40, 175);
    w.create<playendless>(40, 213);
    w.create<playpac>(40, 251);
    w.create<openstats>(40, 291);
    // The bottom row starts right of the list, whose last entry reaches down to it.
    w.create<menuexit>(232, 0);
    w.create<settings>(304, 0);
    w.create<helpbutton>(376, 0);
    w.create<replaysbuttonmenu>(448, 0);
    w.create<creditsbutton>(520, 0);
    w.create<rank>(592, 0);
    w.create<gamecenter>(592, 0);
    w.create<menurowfocus>(0, 0);
}

void options_screen(World& w) {
    w.create<bgcontrollerstats>(0, 0);
    w.create<musicmute>(64, 96);
    w.create<soundmute>(64, 152);
    w.create<optionsslider>(0, 0);
    w.create<reset>(0, 0);
    w.create<optionsbackpad>(0, 0);
    w.create<optionstoppad>(0, 0);
    w.create<tilttoggle>(320, 96);
    w.create<size640x360>(320, 96);
    w.create<size854x480>(320, 152);
    w.create<size1280x720>(320, 208);
    w.create<fullscreen>(320, 264);
    w.create<optionstext>(0, 0);
    w.create<menu>(back_x, 0);
    w.create<pagefocus>(0, 0);
}

// Every arena starts on its parallax field; the fly-by has no place over play.
void arena_backdrop(World& w) {
    w.create<resolutiontest>(0, 0);
    w.create<bgcontroller>(0, 0);
    w.create<flairkiller>(0, 0);
}

// What every arena offers over play: the playback overlay and the exit button.
void playback_controls(World& w) {
    w.create<replayindicator>(0, 0);
    w.create<replayescape>(0, 0);
}

template <class Controller>
ScreenDef result_screen() {
    return front([](World& w) {
        w.create<bgcontrollerresults>(0, 0);
        w.create<Controller>(0, 0);
        w.create<scorecounter>(0, 0);
        w.create<controlpaddebug>(0, 0);
        w.create<menu>(back_x, 0);
    });
}

}  // namespace

ScreenTable make_screen_table() {
    ScreenTable t;
    auto at = [&t](Screen s) -> ScreenDef& { return t[static_cast<std::size_t>(s)]; };
    for (auto& def : t) def = front({});

    // The play-time counter is made here, once, and lives on through every screen.
    at(Screen::boot) = front([](World& w) {
        w.create<globalresset>(0, 0);
        w.create<playtimecounter>(0, 0);
    });
    at(Screen::menu) = front(menu_screen);
    at(Screen::options) = front(options_screen);
    // The front-end screens between runs share the swaying stats field, carried from one
    // to the next. The help pages cycle the trail colour for their own examples.
    at(Screen::stats) = front([](World& w) {
        w.create<bgcontrollerstats>(0, 0);
        w.create<statstext>(0, 0);
        w.create<controlpaddebug>(0, 0);
        w.create<menu>(back_x, 0);
    });
    at(Screen::help) = help_page([](World& w) {
        w.create<bgcontrollerstats>(0, 0);
        w.create<flairkiller>(0, 0);
        w.create<helptrailercontroller>(0, 0);
        w.create<helpconductor>(0, 0);
        w.create<controlpaddebug>(0, 0);
        start_help_cycle(w);
        w.create<nexthelp>(next_x, 0);
        w.create<menu>(back_x, 0);
    });
    at(Screen::helppac) = help_page([](World& w) {
        w.create<bgcontrollerstats>(0, 0);
        w.create<flairkiller>(0, 0);
        w.create<helptrailercontroller>(0, 0);
        w.create<helppacconductor>(0, 0);
        w.create<controlpaddebug>(0, 0);
        start_pachelp_cycle(w);
        w.create<helpnextpointer>(0, 0);
        w.create<menu>(back_x, 0);
    });
    at(Screen::credits) = front([](World& w) {
        w.create<bgcontrollerstats>(0, 0);
        w.create<creditstext>(0, 0);
        w.create<controlpaddebug>(0, 0);
        w.create<creditsnext>(next_x, 0);
        w.create<menu>(back_x, 0);
    });
    at(Screen::replays) = front([](World& w) {
        w.create<bgcontrollerstats>(0, 0);
        w.create<replayflagreset>(0, 0);
        w.create<replayscreentext>(0, 0);
        place_theatre_buttons(w);
        w.create<menu>(back_x, 0);
        w.create<theatrefocus>(0, 0);
        w.create<theatrevideo>(0, 0);
    });
    // The buttons stand in a column on the left, the table to their right.
    at(Screen::leaderboards) = front([](World& w) {
        w.create<bgcontrollerstats>(0, 0);
        w.create<leadercontrol>(520, 96);
        w.create<boardwatch>(0, 0);
        w.create<leadertext>(0, 0);
        w.create<setname>(back_x, 88);
        w.create<showrushscores>(back_x, 168);
        w.create<showendscores>(back_x, 224);
        w.create<showpacscores>(back_x, 280);
        w.create<menu>(back_x, 0);
        w.create<leaderfocus>(0, 0);
    });
    at(Screen::gamecenter) = front([](World& w) {
        w.create<bgcontrollerstats>(0, 0);
        w.create<gctext>(0, 0);
        w.create<gcscores>(back_x, 120);
        w.create<gclogout>(back_x, 192);
        w.create<menu>(back_x, 0);
        w.create<pagefocus>(0, 0);
    });
    at(Screen::quitconfirm) = front([](World& w) {
        w.create<bgcontrollerstats>(0, 0);
        w.create<floatinglogo>(quit_logo_x, quit_logo_y);
        w.create<quitconfirmcontrol>(0, 0);
        w.create<controlpaddebug>(0, 0);
    });
    const ModeInfo& endless = mode_info(Mode::endless);
    const ModeInfo& rush = mode_info(Mode::rush);
    const ModeInfo& pacifism = mode_info(Mode::pacifism);
    at(endless.arena) = arena([](World& w) {
        arena_backdrop(w);
        w.create<energymonitor>(0, 0);
        w.create<gamemusiccontrol>(0, 0);
        w.create<trailcontroller>(0, 0);
        w.create<trailcontrol>(0, 0);
        w.create<arenaborder>(0, 0);
        w.create<player>(1040, 656);
        w.create<replayrecorder>(0, 0);
        w.create<multiplierindicatorctrl>(0, 0);
        w.create<ctrlspawner>(0, 0);
        // The hazards' spawner first: the bomb spawner reads its `spawnlimit` of this frame.
        w.create<enemyspawner>(0, 0);
        w.create<bombspawner>(0, 0);
        w.create<menuingamespawner>(0, 0);
        playback_controls(w);
    });
    at(endless.results) = result_screen<gameover>();
    at(rush.results) = result_screen<rushgameover>();
    at(pacifism.results) = result_screen<pacgameover>();
    at(rush.arena) = arena([](World& w) {
        arena_backdrop(w);
        w.create<rushenergymonitor>(0, 0);
        w.create<gamemusiccontrol>(0, 0);
        w.create<trailcontroller>(0, 0);
        w.create<trailcontrol>(0, 0);
        w.create<arenaborder>(0, 0);
        w.create<rushdeathcontroller>(0, 0);
        w.create<player>(1040, 656);
        w.create<replayrecorder>(0, 0);
        // The clock steps after the ship, which takes back any pause while it is dead: a
        // death costs its frames however the player taps the pause keys.
        w.create<timer>(0, 0);
        w.create<multiplierindicatorctrl>(0, 0);
        w.create<ctrlspawner>(0, 0);
        w.create<rushenemyspawner>(0, 0);
        w.create<rushbombspawner>(0, 0);
        w.create<menuingamespawner>(0, 0);
        playback_controls(w);
    });
    at(pacifism.arena) = arena([](World& w) {
        arena_backdrop(w);
        w.create<pacenergymonitor>(0, 0);
        w.create<gamemusiccontrol>(0, 0);
        w.create<trailcontroller>(0, 0);
        w.create<trailcontrol>(0, 0);
        w.create<arenaborder>(0, 0);
        build_pacifism_walls(w);
        w.create<pacbombspawner>(0, 0);
        w.create<pacenemyspawner>(0, 0);
        w.create<nextpointer>(0, 0);
        w.create<player>(1040, 656);
        w.create<replayrecorder>(0, 0);
        w.create<pacmultiplierind>(0, 0);
        w.create<ctrlspawner>(0, 0);
        w.create<menuingamespawner>(0, 0);
        playback_controls(w);
    });
    return t;
}

}  // namespace quorvex
