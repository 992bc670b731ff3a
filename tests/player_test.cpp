// The ship: steering, the border rule, history, pause rules, death and the ways out.
#include "arena/killer.h"
#include "arena/player.h"
#include <vector>

#include "harness.h"
#include "replay_walk.h"

namespace quorvex::testing {
namespace {

// The Endless arena with nothing in it but the ship, so each case sets up what it needs.
ScreenTable ship_only() {
    ScreenTable t = make_screen_table();
    t[static_cast<std::size_t>(Screen::game)].populate = [](World& w) { w.create<player>(1040, 656); };
    return t;
}

class Ship : public ::testing::Test {
protected:
    explicit Ship(PlatformKind kind = PlatformKind::linux) : h(kind, ship_only()) { h.enter(Screen::game); }
    player& ship() { return h.only<player>(); }
    RunState& run() { return h.world.run; }
    Harness h;
};

TEST_F(Ship, StickSpeedsAndDeadZone) {
    const std::tuple<double, double, double> cases[] = {
        {0.2, 0.2, 0}, {0.21, 0, 5.88}, {0, -0.25, 7}, {0.9, 0.9, 7}, {-0.21, 0.1, 5.88}};
    for (auto [sx, sy, want] : cases) {
        ship().speed = 0;
        Frame f;
        f.stick(sx, sy);
        h.step(f);
        // Stick values are not rounded in the frame they are set; the motion already moved us.
        EXPECT_EQ(ship().speed, want) << sx << "," << sy;
    }
}

TEST_F(Ship, StickPointsTheShipDownTheScreenForAPositiveVerticalValue) {
    Frame f;
    f.stick(0, 0.5);
    h.step(f);
    EXPECT_EQ(Num(ship().direction), 270);
    EXPECT_EQ(ship().image_angle, 270);
    const Num y0 = ship().y;
    h.step(f);
    EXPECT_EQ(ship().y, y0 + 7);
}

TEST_F(Ship, KeyboardSteersAtSpeedSevenAndStopsWithNoKey) {
    // Vectors, not initializer lists: a list's elements do not outlive the array's
    // initialisation, and an optimised build reads garbage keys from them.
    const std::pair<std::vector<Key>, double> cases[] = {
        {{Key::d}, 0}, {{Key::w}, 90}, {{Key::a}, 180}, {{Key::s}, 270},
        {{Key::up, Key::right}, 45}, {{Key::down, Key::left}, 225}};
    for (const auto& [keys, dir] : cases) {
        Frame f;
        for (const Key k : keys) f.hold({k});
        h.step(f);
        EXPECT_EQ(ship().speed, 7);
        EXPECT_EQ(Num(ship().direction), dir);
        EXPECT_EQ(ship().image_angle, dir);
    }
    const Num x = ship().x;
    h.step();
    EXPECT_EQ(ship().speed, 0);
    EXPECT_EQ(ship().x, x);
}

TEST_F(Ship, BorderRuleTurnsMotionAlongTheWall) {
    struct Case {
        double x, y, dir, speed, want_dir, want_speed;
    };
    const Case cases[] = {
        {1040, 432, 45, 6, 0, 3},       // top: glancing
        {1040, 432, 90, 6, 180, 0},     // top: head on
        {1040, 432, 270, 6, 270, 6},    // top: moving away is unchanged
        {1040, 880, 225, 6, 180, 3},    // bottom
        {640, 656, 135, 6, 90, 3},      // left
        {1440, 656, 315, 6, 270, 3},    // right
        // Top-right corner: turned by the top, stopped by the right; the second pass after
        // the stick turns the stopped ship along the top.
        {1440, 432, 45, 6, 180, 0},
    };
    for (const Case& c : cases) {
        player& s = ship();
        s.x = c.x;
        s.y = c.y;
        s.direction = c.dir;
        s.speed = c.speed;
        Frame held;
        held.hold({Key::other});  // keep the no-key handler from stopping the ship
        h.step(held);
        EXPECT_EQ(Num(s.direction), c.want_dir) << c.x << "," << c.y << " " << c.dir;
        EXPECT_EQ(s.speed, c.want_speed) << c.x << "," << c.y << " " << c.dir;
    }
}

TEST_F(Ship, RoundsItsMotionAndRecordsItsHistory) {
    player& s = ship();
    s.direction = 10.5;
    s.speed = 2.5;
    s.image_angle = 3.5;
    Frame held;
    held.hold({Key::other});
    h.step(held);
    EXPECT_EQ(Num(s.direction), 10);
    EXPECT_EQ(s.speed, 2);
    EXPECT_EQ(s.image_angle, 4);
    // History: entries 14 and 15 hold the latest step's position; entry 1 is 13 steps old.
    for (int i = 0; i < 20; ++i) {
        s.x = 700 + i;
        s.speed = 0;
        h.step(held);
        EXPECT_EQ(s.xPos[15], 700 + i);
        EXPECT_EQ(s.xPos[14], 700 + i);
        if (i >= 13) {
            EXPECT_EQ(s.xPos[1], 700 + i - 13);
        }
    }
}

TEST_F(Ship, PauseKeysAndGamepad) {
    Frame esc;
    esc.release(Key::escape);
    h.step(esc);
    EXPECT_EQ(run().pause, 1);
    // Paused: the walk stands still.
    const Num sx = run().stepx;
    h.step(5);
    EXPECT_EQ(run().stepx, sx);
    Frame start;
    start.pad_press(PadButton::start);
    h.step(start);
    EXPECT_EQ(run().pause, 0);
    Frame back;
    back.release(Key::backspace);
    h.step(back);
    EXPECT_EQ(run().pause, 1);
    h.step(esc);
    EXPECT_EQ(h.world.screen(), Screen::menu);
}

TEST_F(Ship, GamepadAReleasedWhilePausedGoesToTheMenu) {
    run().pause = 1;
    Frame a;
    a.pad_release(PadButton::a);
    h.step(a);
    EXPECT_EQ(h.world.screen(), Screen::menu);
}

TEST_F(Ship, TapsPauseAndResumeInTurnWithStickSteering) {
    Frame down, held, up;
    down.touch_down();
    held.touch_held();
    up.touch_up();
    h.step(down);
    EXPECT_EQ(ship().touched, 1);
    h.step(held);
    EXPECT_EQ(run().pause, 0);
    h.step(up);
    EXPECT_EQ(run().pause, 1);  // lifted with touched 1
    h.step(down);
    EXPECT_EQ(ship().touched, 0);
    EXPECT_EQ(run().pause, 0);  // holding resumes
    h.step(up);
    h.step(5);
    EXPECT_EQ(run().pause, 0);  // lifted with touched 0: runs on
}

TEST_F(Ship, AWholeRunPausedLeavesTheWalkAtItsStart) {
    run().pause = 1;
    h.step(30);
    EXPECT_EQ(run().stepx, 1);
    EXPECT_EQ(run().stepy, 1);
    run().pause = 0;
    h.step();
    EXPECT_NE(run().stepx, 1);
}

TEST_F(Ship, ArmedHazardKillsAndTheCountdownEndsInGameOver) {
    auto& hazard = h.world.create<killer>(1040, 656);
    hazard.cankill = 5;  // spawning in: harmless
    h.step();
    EXPECT_EQ(ship().died, 0);
    hazard.cankill = 0;
    hazard.givenpoints = 1;  // dying: harmless
    h.step();
    EXPECT_EQ(ship().died, 0);
    hazard.givenpoints = 0;
    h.audio.music = "music_endless";
    h.step();
    EXPECT_EQ(ship().died, 1);
    EXPECT_EQ(ship().speed, 0);
    EXPECT_EQ(h.audio.log.back(), "stop");
    EXPECT_NE(std::find(h.audio.log.begin(), h.audio.log.end(), "sound death 0"), h.audio.log.end());
    hazard.destroy();
    // The end step of the frame of death counted the first of 90.
    EXPECT_EQ(ship().dietimer, 89);
    run().pause = 1;  // a pause cannot hold the countdown
    h.step(88);
    EXPECT_EQ(h.world.screen(), Screen::game);
    EXPECT_EQ(ship().image_index, 6);
    h.step();
    EXPECT_EQ(h.world.screen(), Screen::gameover);
}

TEST_F(Ship, TapWhileDeadCutsTheCountdownShort) {
    ship().died = 1;
    Frame down;
    down.touch_down();
    h.step(down);
    EXPECT_EQ(h.world.screen(), Screen::gameover);
}

TEST_F(Ship, SoundMuteSilencesTheDeath) {
    h.world.app.soundmute = 1;
    h.world.create<killer>(1040, 656).cankill = 0;  // armed from the start
    h.step();
    EXPECT_EQ(ship().died, 1);
    for (const auto& line : h.audio.log) EXPECT_EQ(line.rfind("sound", 0), std::string::npos);
}

TEST_F(Ship, ReplayDrivesTheShipAndEndsAtAZeroWalk) {
    {
        auto out = h.storage.open_write("endhsreplay.txt");
        const WalkStep first = walk_at(0);
        for (double v : {90.0, 90.0, 7.0, first.stepx, first.stepy}) out->write_number_line(v);
        out->close();
    }
    h.world.app.replaying = 1;
    h.world.app.replayrecent = 0;
    h.enter(Screen::game);
    h.step();
    EXPECT_EQ(Num(ship().direction), 90);
    EXPECT_EQ(ship().speed, 7);
    EXPECT_EQ(run().stepx, walk_at(0).stepx);
    EXPECT_EQ(run().stepy, walk_at(0).stepy);
    // The no-key handler does nothing during a replay: the speed stands.
    EXPECT_EQ(h.world.screen(), Screen::game);
    h.step();  // the file has run out: stepx reads 0
    EXPECT_EQ(h.world.screen(), Screen::gameover);
}

TEST_F(Ship, ViewKeepsTheShipInSight) {
    for (auto [x, y] : {std::pair{640.0, 432.0}, {1440.0, 880.0}, {1040.0, 656.0}}) {
        ship().x = x;
        ship().y = y;
        Frame held;
        held.hold({Key::other});
        h.step(held);
        const ViewRect& v = h.world.view;
        EXPECT_GE(x - 24, v.x);
        EXPECT_LE(x + 24, v.x + v.w);
        EXPECT_GE(y - 24, v.y);
        EXPECT_LE(y + 24, v.y + v.h);
    }
}

// Held keys fly the ship on the desktop builds; a pause holds it where it is all the same,
// so nothing can be taken, set off or run into while the arena stands frozen.
TEST_F(Ship, APauseHoldsTheKeyboardShipStillUntilItEnds) {
    struct Case {
        const char* what;
        Key key;
    };
    for (const Case c : {Case{"Escape", Key::escape}, Case{"Backspace", Key::backspace}}) {
        SCOPED_TRACE(c.what);
        h.enter(Screen::game);
        Frame fly;
        fly.hold({Key::d});
        h.step(fly);
        ASSERT_EQ(ship().speed, 7);
        const Num x = ship().x;
        // An armed hazard a few frames ahead of the ship.
        killer& hazard = h.world.create<killer>(x + 30, ship().y);
        hazard.cankill = 0;
        Frame pause = fly;
        pause.release(c.key);
        h.step(pause);
        EXPECT_EQ(run().pause, 1);
        EXPECT_EQ(ship().x, x);
        h.step(fly, 20);
        EXPECT_EQ(ship().x, x);
        EXPECT_EQ(ship().speed, 0);
        EXPECT_EQ(ship().died, 0);
        hazard.destroy();
        // The end of the pause gives the keys the ship again.
        Frame resume = fly;
        resume.pad_press(PadButton::start);
        h.step(resume);
        EXPECT_EQ(run().pause, 0);
        EXPECT_EQ(ship().x, x + 7);
    }
}

// Two rules of one frame, both of which ask for a screen: the later one, the game-over
// screen, is where the run goes, so its score still meets the records.
TEST_F(Ship, GamepadAReleasedWhileDeadAndPausedGoesToTheGameOverScreen) {
    ship().died = 1;
    Frame f;
    f.release(Key::backspace);  // pauses after the dead ship's begin step cleared the pause
    f.pad_release(PadButton::a);
    h.step(f);
    EXPECT_EQ(h.world.screen(), Screen::gameover);
}

TEST_F(Ship, GamepadAReleasedWhileDeadAndPausedInRushBeforeTimeUpGoesToTheMenu) {
    run().mode = Mode::rush;  // as the Rush run controller sets it
    ship().died = 1;
    Frame f;
    f.release(Key::backspace);
    f.pad_release(PadButton::a);
    h.step(f);
    EXPECT_EQ(h.world.screen(), Screen::menu);  // a Rush death before time up has no way out
}

// Another window takes the keyboard: the run pauses as Backspace would pause it and stays
// paused, whatever the ship was doing.
TEST_F(Ship, LosingTheWindowFocusPausesTheRunAndNothingResumesIt) {
    Frame fly;
    fly.hold({Key::d});
    h.step(fly);
    Frame away = fly;
    away.lose_focus();
    h.step(away);
    EXPECT_EQ(run().pause, 1);
    const Num x = ship().x;
    h.step(60);
    EXPECT_EQ(run().pause, 1);
    EXPECT_EQ(ship().x, x);
    // It is a pause like any other: Escape from it leaves for the menu.
    h.step(Frame().release(Key::escape));
    EXPECT_EQ(h.world.screen(), Screen::menu);
}

class WindowsShip : public Ship {
protected:
    WindowsShip() : Ship(PlatformKind::windows) {}
};

TEST_F(WindowsShip, KeysDoNotSteerWhereOnlyTheStickDoes) {
    Frame f;
    f.hold({Key::d});
    h.step(f);
    EXPECT_EQ(ship().speed, 0);
}

}  // namespace
}  // namespace quorvex::testing
