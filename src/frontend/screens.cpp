#include "frontend/screens.h"

#include "arena/arenaborder.h"
#include "arena/player.h"
#include "arena/spawners.h"
#include "arena/touchpad.h"
#include "arena/trail.h"
#include "frontend/boot.h"
#include "frontend/plain_screens.h"
#include "modes/banners.h"
#include "modes/energymonitor.h"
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

}  // namespace

ScreenTable make_screen_table() {
    ScreenTable t;
    auto at = [&t](Screen s) -> ScreenDef& { return t[static_cast<std::size_t>(s)]; };
    for (auto& def : t) def = front({});

    at(Screen::boot) = front([](World& w) { w.create<globalresset>(0, 0); });
    at(Screen::menu) = front([](World& w) { w.create<plainmenu>(0, 0); });
    at(Screen::game) = arena([](World& w) {
        w.create<energymonitor>(0, 0);
        w.create<trailcontroller>(0, 0);
        w.create<trailcontrol>(0, 0);
        w.create<arenaborder>(0, 0);
        w.create<player>(1040, 656);
        w.create<multiplierindicatorctrl>(0, 0);
        w.create<ctrlspawner>(0, 0);
        // The hazards' spawner first: the bomb spawner reads its `spawnlimit` of this frame.
        w.create<enemyspawner>(0, 0);
        w.create<bombspawner>(0, 0);
        w.create<menuingamespawner>(0, 0);
    });
    at(Screen::gameover) = front([](World& w) { w.create<plaingameover>(0, 0); });
    at(Screen::rushgame) = arena([](World& w) {
        w.create<arenaborder>(0, 0);
        w.create<timer>(0, 0);
        w.create<rushdeathcontroller>(0, 0);
        w.create<player>(1040, 656);
    });
    at(Screen::pacifism) = arena([](World& w) {
        w.create<arenaborder>(0, 0);
        build_pacifism_walls(w);
        w.create<pacenergymonitor>(0, 0);
        w.create<pacbombspawner>(0, 0);
        w.create<pacenemyspawner>(0, 0);
        w.create<nextpointer>(0, 0);
        w.create<player>(1040, 656);
    });
    return t;
}

}  // namespace quorvex
