#include "frontend/screens.h"

#include <initializer_list>

#include "arena/arenaborder.h"
#include "arena/player.h"
#include "arena/spawners.h"
#include "arena/touchpad.h"
#include "arena/trail.h"
#include "frontend/backgrounds.h"
#include "frontend/boot.h"
#include "frontend/decorations.h"
#include "frontend/flyby.h"
#include "frontend/plain_screens.h"
#include "modes/banners.h"
#include "modes/energymonitor.h"
#include "modes/gameover.h"
#include "modes/modes.h"
#include "modes/wall.h"

namespace quorvex {

namespace {

// A front-end screen: the view shows all of it.
ScreenDef front(std::function<void(World&)> populate) {
    return ScreenDef{854, 480, 854, 480, std::move(populate)};
}

// An arena: 2080 x 1312 with its centre at (1040, 656); the view follows the ship.
ScreenDef arena(std::function<void(World&)> populate) {
    return ScreenDef{2080, 1312, 1024, 576, std::move(populate)};
}

// Every arena starts on its parallax field; the fly-by has no place over play.
void arena_backdrop(World& w) {
    w.create<bgcontroller>(0, 0);
    w.create<flairkiller>(0, 0);
}

template <class Controller>
ScreenDef result_screen() {
    return front([](World& w) {
        w.create<bgcontrollerstats>(0, 0);
        w.create<Controller>(0, 0);
        w.create<scorecounter>(0, 0);
        // The back button (`menu`, bottom row) goes here.
    });
}

}  // namespace

ScreenTable make_screen_table() {
    ScreenTable t;
    auto at = [&t](Screen s) -> ScreenDef& { return t[static_cast<std::size_t>(s)]; };
    for (auto& def : t) def = front({});

    at(Screen::boot) = front([](World& w) { w.create<globalresset>(0, 0); });
    at(Screen::menu) = front([](World& w) {
        w.create<bgcontrollermenu>(0, 0);
        w.create<planet>(766, 424);
        w.create<flaircontrol>(0, 0);
        w.create<floatinglogo>(76, 64);
        w.create<menuplayer>(694, 112);
        w.create<drawfix>(0, 0);
        w.create<plainmenu>(0, 0);
    });
    at(Screen::game) = arena([](World& w) {
        w.create<energymonitor>(0, 0);
        w.create<trailcontroller>(0, 0);
        w.create<trailcontrol>(0, 0);
        arena_backdrop(w);
        w.create<arenaborder>(0, 0);
        w.create<player>(1040, 656);
        w.create<multiplierindicatorctrl>(0, 0);
        w.create<ctrlspawner>(0, 0);
        // The hazards' spawner first: the bomb spawner reads its `spawnlimit` of this frame.
        w.create<enemyspawner>(0, 0);
        w.create<bombspawner>(0, 0);
        w.create<menuingamespawner>(0, 0);
    });
    at(Screen::gameover) = result_screen<gameover>();
    at(Screen::rushgameover) = result_screen<rushgameover>();
    at(Screen::pacgameover) = result_screen<pacgameover>();
    at(Screen::rushgame) = arena([](World& w) {
        w.create<rushenergymonitor>(0, 0);
        w.create<trailcontroller>(0, 0);
        w.create<trailcontrol>(0, 0);
        arena_backdrop(w);
        w.create<arenaborder>(0, 0);
        w.create<timer>(0, 0);
        w.create<rushdeathcontroller>(0, 0);
        w.create<player>(1040, 656);
        w.create<multiplierindicatorctrl>(0, 0);
        w.create<ctrlspawner>(0, 0);
        w.create<rushenemyspawner>(0, 0);
        w.create<rushbombspawner>(0, 0);
        w.create<menuingamespawner>(0, 0);
    });
    at(Screen::pacifism) = arena([](World& w) {
        w.create<pacenergymonitor>(0, 0);
        w.create<trailcontroller>(0, 0);
        w.create<trailcontrol>(0, 0);
        arena_backdrop(w);
        w.create<arenaborder>(0, 0);
        build_pacifism_walls(w);
        w.create<pacbombspawner>(0, 0);
        w.create<pacenemyspawner>(0, 0);
        w.create<nextpointer>(0, 0);
        w.create<player>(1040, 656);
        w.create<pacmultiplierind>(0, 0);
        w.create<ctrlspawner>(0, 0);
        w.create<menuingamespawner>(0, 0);
    });
    // The front-end screens between runs share the swaying stats field, carried from one
    // to the next. The help pages cycle the trail colour for their own examples.
    for (Screen s : {Screen::stats, Screen::credits, Screen::options, Screen::replays,
                     Screen::leaderboards, Screen::gamecenter, Screen::quitconfirm})
        at(s) = front([](World& w) { w.create<bgcontrollerstats>(0, 0); });
    for (Screen s : {Screen::help, Screen::helppac})
        at(s) = front([](World& w) {
            w.create<bgcontrollerstats>(0, 0);
            w.create<flairkiller>(0, 0);
        });
    return t;
}

}  // namespace quorvex
