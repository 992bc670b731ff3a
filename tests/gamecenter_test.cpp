// Game Center as the iOS build has it, behind the game-service double: the screen's two
// buttons, the log-in at start and its absence everywhere else.
#include "board_support.h"
#include "front_support.h"
#include "frontend/buttons.h"
#include "frontend/gamecenter_screen.h"

namespace quorvex::testing {
namespace {

// Runs the Game Center screen and the start of the game in a whole World, with a double in place
// of the game service that logs the requests it gets. A test builds the fixture for one platform,
// saves a log-in choice if it needs one, enters a screen or boots, then compares the log with
// gclogin. The double is wired in before a screen starts, which lets the log hold requests from
// the first frame on.
struct GcFixture {
    explicit GcFixture(PlatformKind kind = PlatformKind::ios) : h(kind) { online.wire(h.world); }
    // Declared before the harness, hence built first and destroyed last: the world never outlives
    // the doubles wired to it.
    OnlineDoubles online;
    Harness h;
};

TEST(GameCenter, ScoresButtonRemembersLogsInAndShowsOnlyWhenAvailable) {
    for (const bool works : {true, false}) {
        SCOPED_TRACE(works ? "log-in works" : "log-in fails");
        GcFixture f;
        f.online.gameservice.comes_up_at_log_in = works;
        f.h.enter(Screen::gamecenter);
        click<gcscores>(f.h);
        // Expected in both rounds: the choice is kept even when the log-in fails, in the save and
        // in memory alike.
        EXPECT_EQ(f.h.saved("gclogin"), Num(1));
        EXPECT_EQ(f.h.world.app.gclogin, Num(1));
        const std::vector<std::string> want =
            works ? std::vector<std::string>{"log in", "show"} : std::vector<std::string>{"log in"};
        EXPECT_EQ(f.online.gameservice.log, want);
    }
}

TEST(GameCenter, LogOutButtonRemembersAndLogsOut) {
    GcFixture f;
    f.h.save("gclogin", 1);
    f.h.enter(Screen::gamecenter);
    click<gclogout>(f.h);
    EXPECT_EQ(f.h.saved("gclogin"), Num(0));
    EXPECT_EQ(f.online.gameservice.log, std::vector<std::string>{"log out"});
    EXPECT_NE(f.h.canvas.find_text("Game Center"), nullptr);
}

TEST(GameCenter, LogsInAtStartOnlyOnIosAndOnlyWhenChosenBefore) {
    struct Case { PlatformKind kind; double stored; bool logs_in; };
    const Case cases[] = {{PlatformKind::ios, 1, true},        {PlatformKind::ios, 0, false},
                          {PlatformKind::ios, -1, false},      {PlatformKind::linux, 1, false},
                          {PlatformKind::windows, 1, false},   {PlatformKind::macos, 1, false},
                          {PlatformKind::android, 1, false},   {PlatformKind::storeapp, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(platform_name(c.kind)) + " " + std::to_string(c.stored));
        GcFixture f(c.kind);
        // A negative value writes nothing, which stands for a player who has not chosen yet.
        if (c.stored >= 0) f.h.save("gclogin", c.stored);
        f.h.boot();  // the play-time counter is created on the boot screen
        f.h.step(5);
        // Six frames have run by now, one in boot and five here, and a size of 1 shows that the
        // request is not repeated.
        EXPECT_EQ(f.online.gameservice.log.size(), c.logs_in ? 1u : 0u);
        // Loaded only on iOS: elsewhere it stays 0 whatever the file says.
        EXPECT_EQ(f.h.world.app.gclogin, Num(c.kind == PlatformKind::ios && c.stored > 0 ? 1 : 0));
    }
}

TEST(GameCenter, EveryOtherBuildHasNoneOfIt) {
    for (PlatformKind k : {PlatformKind::linux, PlatformKind::windows, PlatformKind::macos, PlatformKind::android,
                           PlatformKind::storeapp}) {
        SCOPED_TRACE(platform_name(k));
        GcFixture f(k);
        f.h.enter(Screen::menu);
        f.h.step();
        EXPECT_FALSE(f.h.world.exists<gamecenter>());
        f.h.enter(Screen::gamecenter);
        f.h.step();
        EXPECT_FALSE(f.h.world.exists<gcscores>());
        EXPECT_FALSE(f.h.world.exists<gclogout>());
        EXPECT_TRUE(f.online.gameservice.log.empty());
    }
    // The same checks turned round: on iOS both buttons exist, which gives their absence above its
    // meaning.
    GcFixture ios;
    ios.h.enter(Screen::gamecenter);
    EXPECT_TRUE(ios.h.world.exists<gcscores>() && ios.h.world.exists<gclogout>());
}

}  // namespace
}  // namespace quorvex::testing
