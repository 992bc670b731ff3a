// The screen table as it ships: every arena and every page holds the instances its mode and
// its role need. The other tests reduce the arenas to what each case wants, so a kind left
// out of the real table (a mode without its hazard spawner, an arena without its in-game
// menu button) would show nowhere else.
#include <functional>
#include <string>
#include <vector>

#include "arena/arenaborder.h"
#include "arena/bomb.h"
#include "arena/killer.h"
#include "arena/player.h"
#include "arena/spawners.h"
#include "arena/touchpad.h"
#include "arena/trail.h"
#include "arena/wall.h"
#include "frontend/backgrounds.h"
#include "frontend/buttons.h"
#include "frontend/display_setup.h"
#include "frontend/flyby.h"
#include "harness.h"
#include "modes/banners.h"
#include "modes/energymonitor.h"
#include "modes/modes.h"
#include "shared/mode_table.h"

namespace quorvex::testing {
namespace {

struct Holds {
    std::string kind;
    std::function<int(World&)> count;
    int want;
};

template <class T>
Holds holds(const char* kind, int want = 1) {
    return {kind, [](World& w) { return w.count<T>(); }, want};
}

void expect_holds(World& w, const std::vector<Holds>& list) {
    for (const Holds& h : list) EXPECT_EQ(h.count(w), h.want) << h.kind;
}

// What every arena holds, whatever its mode.
std::vector<Holds> every_arena() {
    return {holds<player>("player"),
            holds<resolutiontest>("resolutiontest"),
            holds<bgcontroller>("bgcontroller"),
            holds<flaircontrol>("flaircontrol (ended by the flairkiller)", 0),
            holds<trailcontroller>("trailcontroller"),
            holds<trailcontrol>("trailcontrol"),
            holds<arenaborder>("arenaborder"),
            holds<ctrlspawner>("ctrlspawner"),
            holds<menuingamespawner>("menuingamespawner")};
}

std::vector<Holds> arena_of(Mode m) {
    const int endless = m == Mode::endless, rush = m == Mode::rush, pac = m == Mode::pacifism;
    return {holds<energymonitor>("energymonitor", endless),
            holds<enemyspawner>("enemyspawner", endless),
            holds<bombspawner>("bombspawner", endless),
            holds<rushenergymonitor>("rushenergymonitor", rush),
            holds<timer>("timer", rush),
            holds<rushdeathcontroller>("rushdeathcontroller", rush),
            holds<rushenemyspawner>("rushenemyspawner", rush),
            holds<rushbombspawner>("rushbombspawner", rush),
            holds<multiplierindicatorctrl>("multiplierindicatorctrl", endless + rush),
            holds<pacenergymonitor>("pacenergymonitor", pac),
            holds<pacbombspawner>("pacbombspawner", pac),
            holds<pacenemyspawner>("pacenemyspawner", pac),
            holds<nextpointer>("nextpointer", pac),
            holds<pacmultiplierind>("pacmultiplierind", pac),
            holds<wall>("wall", pac ? 4 : 0)};
}

TEST(ShippedScreens, EachArenaHoldsWhatItsModeNeeds) {
    for (const ModeInfo& info : mode_table) {
        SCOPED_TRACE(info.name);
        Harness h;
        h.boot();
        h.world.goto_screen(info.arena);
        h.step();
        ASSERT_EQ(h.world.screen(), info.arena);
        expect_holds(h.world, every_arena());
        expect_holds(h.world, arena_of(info.mode));
    }
}

// The table's arenas at work: hazards come (Endless and Rush), orbs come (Pacifism), and a
// pause puts up the in-game menu button in every mode.
TEST(ShippedScreens, EachArenaPlaysAndOffersItsMenuButtonInAPause) {
    for (const ModeInfo& info : mode_table) {
        SCOPED_TRACE(info.name);
        Harness h;
        h.boot();
        h.world.goto_screen(info.arena);
        h.step();
        EXPECT_FALSE(h.world.exists<menuingame>());
        if (info.mode == Mode::pacifism) {
            h.step();
            EXPECT_EQ(h.world.count<pacbomb>(), 1);
        } else {
            bool hazard = false, bomb = false;
            for (int f = 0; f < 300 && !(hazard && bomb); ++f) {
                h.step();
                hazard = hazard || h.world.exists<killer>();
                bomb = bomb || h.world.exists<quorvex::bomb>();
            }
            EXPECT_TRUE(hazard);
            EXPECT_TRUE(bomb);
        }
        h.step(Frame().release(Key::backspace));
        EXPECT_EQ(h.world.run.pause, 1);
        EXPECT_EQ(h.world.count<menuingame>(), 1);
        EXPECT_EQ(h.world.screen(), info.arena);
    }
}

// Every page between runs: its background, and the back button on all but the menu, the
// boot screen and the quit confirmation, which have their own ways on.
TEST(ShippedScreens, EachFrontEndPageHoldsItsBackgroundAndItsWayBack) {
    struct Page {
        Screen screen;
        int menu_bg, stats_bg, results_bg, back;
    };
    const Page pages[] = {
        {Screen::menu, 1, 0, 0, 0},         {Screen::options, 0, 1, 0, 1},
        {Screen::stats, 0, 1, 0, 1},        {Screen::help, 0, 1, 0, 1},
        {Screen::helppac, 0, 1, 0, 1},      {Screen::credits, 0, 1, 0, 1},
        {Screen::replays, 0, 1, 0, 1},      {Screen::leaderboards, 0, 1, 0, 1},
        {Screen::gamecenter, 0, 1, 0, 1},   {Screen::quitconfirm, 0, 1, 0, 0},
        {Screen::gameover, 0, 0, 1, 1},     {Screen::rushgameover, 0, 0, 1, 1},
        {Screen::pacgameover, 0, 0, 1, 1},
    };
    for (const Page& p : pages) {
        SCOPED_TRACE(screen_name(p.screen));
        Harness h;  // straight from the menu, so no stats background comes along
        h.boot();
        h.world.goto_screen(p.screen);
        h.step();
        ASSERT_EQ(h.world.screen(), p.screen);
        EXPECT_EQ(h.world.count<bgcontrollermenu>(), p.menu_bg);
        EXPECT_EQ(h.world.count<bgcontrollerstats>(), p.stats_bg);
        EXPECT_EQ(h.world.count<bgcontrollerresults>(), p.results_bg);
        EXPECT_EQ(h.world.count<menu>(), p.back);
        EXPECT_EQ(h.world.count<player>(), 0);
        EXPECT_EQ(h.world.count<menures>(), p.screen == Screen::menu ? 1 : 0);
    }
}

}  // namespace
}  // namespace quorvex::testing
