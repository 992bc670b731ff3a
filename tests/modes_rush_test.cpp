// Rush: the clock, what a death costs, the respawn and its clearing, time up, the music.
#include <algorithm>

#include "arena/bomb.h"
#include "arena/killer.h"
#include "arena/multiplier.h"
#include "arena/player.h"
#include "shared/screenflash.h"
#include "harness.h"
#include "replay_walk.h"
#include "modes/modes.h"

namespace quorvex::testing {
namespace {

// The Rush arena without its spawners, so that every hazard and bomb is the test's own.
ScreenTable quiet_rush() {
    // Only the Rush row gets its populate replaced. The other rows stay as shipped, so the tests
    // that run out of time still arrive at the real result screen.
    ScreenTable t = make_screen_table();
    t[static_cast<std::size_t>(Screen::rushgame)].populate = [](World& w) {
        // In the shipped order: the clock after the ship.
        w.create<rushenergymonitor>(0, 0);
        w.create<rushdeathcontroller>(0, 0);
        w.create<player>(1040, 656);
        w.create<timer>(0, 0);
    };
    return t;
}

// The fixture enters the quiet arena, starts the music itself and then empties the audio log.
// Checks on the log therefore see only what the test caused, and a test can tell whether the music
// was left playing or stopped.
class Rush : public ::testing::Test {
protected:
    Rush() : h(PlatformKind::linux, quiet_rush()) {
        h.enter(Screen::rushgame);
        h.audio.play_music("music_rush", false);
        h.audio.log.clear();
    }
    player& ship() { return h.only<player>(); }
    timer& clock() { return h.only<timer>(); }
    RunState& run() { return h.world.run; }

    // An armed hazard on the ship: it dies in this frame's collisions.
    void kill_ship() {
        killer& k = h.world.create<killer>(ship().x, ship().y);
        // Clearing `cankill` arms the hazard at once, without waiting out the harmless time after
        // its creation.
        k.cankill = 0;
        h.step();
        ASSERT_EQ(ship().died, 1);
        // The hazard survives the step that kills the ship, so it is removed by hand and takes no
        // part in the frames that follow.
        k.destroy();
    }
    // Counts whole log lines that equal `line` exactly, from the last time the log was cleared.
    [[nodiscard]] int count(std::string_view line) const {
        return static_cast<int>(std::count(h.audio.log.begin(), h.audio.log.end(), line));
    }

    Harness h;
};

TEST(RushClock, TellingRows) {
    // The clock runs at 30 frames a second and is rounded to the nearest second, with exact halves
    // going to the even one: 3585 / 30 = 119.5 reads 2:00, but 3555 / 30 = 118.5 reads 1:58. In
    // the same way 45 gives 0:02 and 15 gives 0:00.
    const std::pair<double, const char*> rows[] = {
        {3600, "2:00"}, {3585, "2:00"}, {3584, "1:59"}, {3555, "1:58"}, {1815, "1:00"},
        {1785, "1:00"}, {1784, "0:59"}, {45, "0:02"},   {44, "0:01"},   {16, "0:01"},
        {15, "0:00"},   {0, "0:00"}};
    for (auto [frames, text] : rows) EXPECT_EQ(clock_text(frames), text) << frames;
}

TEST_F(Rush, ClockDrawsAtTheTopCentreAndStopsWhilePaused) {
    h.step();
    const DrawCall* text = h.canvas.find_text("2:00");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->font, Font::hud);
    EXPECT_DOUBLE_EQ(text->x, h.world.view.x + h.world.view.w / 2);
    EXPECT_DOUBLE_EQ(text->y, h.world.view.y + 8);
    EXPECT_EQ(clock().secondsleft, 3599);

    run().pause = 1;
    h.step(1800);  // a paused minute costs nothing
    EXPECT_EQ(clock().secondsleft, 3599);
    run().pause = 0;
    // 3599 - 15 = 3584, the first value that reads 1:59.
    h.step(15);
    EXPECT_EQ(clock().secondsleft, 3584);
    EXPECT_NE(h.canvas.find_text("1:59"), nullptr);
}

TEST_F(Rush, RunStartCountsThePlayButNotAReplay) {
    EXPECT_EQ(run().rushdeath, 0);
    EXPECT_EQ(h.saved("rushplays"), 1);
    {
        auto out = h.storage.open_write("rushhsreplay.txt");
        // Twenty recorded frames outlast the five stepped below, so the replay does not run out
        // and leave the arena.
        for (const WalkStep& s : honest_walk(20))
            for (double v : {0.0, 0.0, 0.0, s.stepx, s.stepy}) out->write_number_line(v);
        out->close();
    }
    // This has to be set before the screen is entered, because the play is counted on entering.
    h.world.app.replaying = 1;
    h.enter(Screen::rushgame);
    h.step(5);
    EXPECT_EQ(h.only<rushenergymonitor>().rushplays, 1);
    EXPECT_EQ(h.saved("rushplays"), 1);
}

TEST_F(Rush, DeathCostsNinetyFramesOfClockThenTheShipComesBackAtTheCentre) {
    h.step(10);
    // The ship dies away from the centre, so that its return to 1040, 656 shows.
    ship().x = 800;
    ship().y = 500;
    kill_ship();
    // Read after the frame of the death, so that frame's own tick is already off the clock.
    const Num at_death = clock().secondsleft;
    EXPECT_EQ(count("stop"), 0);  // a Rush death leaves the music playing
    EXPECT_TRUE(h.audio.music_playing("music_rush"));

    // The countdown runs out in the 89th frame after the death and raises `rushdeath`; the respawn
    // answers it one frame later, which makes the cost 90.
    h.step(89);
    EXPECT_EQ(ship().died, 1);
    EXPECT_EQ(run().rushdeath, 1);
    EXPECT_FALSE(h.world.pending_screen().has_value());

    // Set by hand so that the respawn has something to reset.
    ship().touched = 1;
    h.step();
    EXPECT_EQ(run().rushdeath, 0);
    EXPECT_EQ(ship().died, 0);
    EXPECT_EQ(ship().dietimer, 90);
    EXPECT_EQ(ship().touched, 0);
    EXPECT_EQ(ship().x, 1040);
    EXPECT_EQ(ship().y, 656);
    EXPECT_EQ(ship().frame(), 1);
    EXPECT_EQ(ship().image_speed, 0);
    EXPECT_EQ(clock().secondsleft, at_death - 90);
    EXPECT_TRUE(h.world.exists<screenflash>());
    EXPECT_EQ(count("sound respawn 0"), 1);
    EXPECT_EQ(h.world.screen(), Screen::rushgame);
}

TEST_F(Rush, RespawnClearsWithinOneHundredSixtyPixelsWithoutPayingOut) {
    h.step();
    ship().x = 700;
    ship().y = 500;
    // Setting both flags skips the countdown: the next step respawns the ship directly.
    ship().died = 1;
    run().rushdeath = 1;
    run().score = 500;
    run().multiplier = 3;
    // Distances count from the respawn point, not from where the ship died. The limit is strict,
    // as 159 goes and exactly 160 stays. It is also a circle: the bomb 100 off on both axes is
    // about 141 away and goes, while the one 120 off is about 170 away and stays, though a square
    // of 160 would take it.
    const killer& near_hazard = h.world.create<killer>(1040 + 159, 656);
    const killer& far_hazard = h.world.create<killer>(1040, 656 + 160);
    const bomb& near_bomb = h.world.create<bomb>(1040 - 100, 656 - 100);
    const bomb& far_bomb = h.world.create<bomb>(1040 - 120, 656 - 120);
    const multiplier& near_pickup = h.world.create<multiplier>(1040, 656 - 40);
    const multiplier& far_pickup = h.world.create<multiplier>(1040 + 300, 656);
    // References are taken before the step, because the cleared instances cannot be touched after
    // it.
    const InstanceRef refs[] = {near_hazard.ref(), far_hazard.ref(), near_bomb.ref(),
                                far_bomb.ref(),    near_pickup.ref(), far_pickup.ref()};
    h.step();
    EXPECT_EQ(h.world.find_any(refs[0]), nullptr);
    EXPECT_NE(h.world.find_any(refs[1]), nullptr);
    EXPECT_EQ(h.world.find_any(refs[2]), nullptr);
    EXPECT_NE(h.world.find_any(refs[3]), nullptr);
    EXPECT_EQ(h.world.find_any(refs[4]), nullptr);
    EXPECT_NE(h.world.find_any(refs[5]), nullptr);
    EXPECT_FALSE(h.world.exists<bombexplode>());
    EXPECT_EQ(h.world.count<multiplier>(), 1);
    EXPECT_EQ(run().score, 500);
    EXPECT_EQ(run().multiplier, 3);
    // -999 is the fallback of `saved`, so neither statistic was ever written.
    EXPECT_EQ(h.saved("enemieskilled"), -999);
    EXPECT_EQ(h.saved("bombs"), -999);
}

TEST_F(Rush, TimeUpDuringADeathEndsTheRunInsteadOfARespawn) {
    // The frame of the death takes the clock to 29 and the next 29 frames take it to 0, which
    // still counts as time left. Time is up only when it falls below 0.
    clock().secondsleft = 30;
    kill_ship();
    h.step(29);
    EXPECT_EQ(clock().timeup, 0);
    EXPECT_NE(h.canvas.find_text("0:00"), nullptr);
    h.audio.log.clear();
    h.step();  // the clock runs out
    EXPECT_EQ(clock().timeup, 1);
    EXPECT_EQ(h.canvas.find_text("0:00"), nullptr);
    EXPECT_FALSE(h.audio.music_playing("music_rush"));
    h.step(58);
    // The frame in which time ran out, plus the 58 after it.
    EXPECT_EQ(count("stop"), 59);  // stopped again in every frame of time up
    EXPECT_EQ(ship().dietimer, 1);
    EXPECT_EQ(h.world.screen(), Screen::rushgame);
    h.step();  // the death countdown runs out: no respawn is asked for
    EXPECT_EQ(run().rushdeath, 0);
    EXPECT_EQ(h.world.screen(), Screen::rushgameover);
}

TEST_F(Rush, TimeUpKillsTheShipSilentlyWithoutStoppingIt) {
    // The first step leaves the clock at 0 with the ship still alive and flying.
    clock().secondsleft = 1;
    Frame held;
    held.hold({Key::d});
    h.step(held);
    EXPECT_EQ(ship().speed, 7);
    h.audio.log.clear();
    h.step(held);  // secondsleft falls below 0
    EXPECT_EQ(clock().timeup, 1);
    EXPECT_EQ(ship().died, 1);
    EXPECT_EQ(ship().speed, 7);
    EXPECT_EQ(count("sound death 0"), 0);
    // This stop comes from time up, since a Rush death by itself leaves the music alone.
    EXPECT_EQ(count("stop"), 1);

    // From time up a tap leaves for the results at once.
    Frame tap;
    tap.touch_down();
    h.step(tap);
    EXPECT_EQ(h.world.screen(), Screen::rushgameover);
}

TEST_F(Rush, ATapDuringADeathBeforeTimeUpDoesNothing) {
    kill_ship();
    Frame tap;
    tap.touch_down();
    h.step(tap);
    EXPECT_FALSE(h.world.pending_screen().has_value());
    EXPECT_EQ(h.world.screen(), Screen::rushgame);
}

TEST_F(Rush, ChainWindowClosesAndChainShowsAsInEndless) {
    h.step();
    EXPECT_EQ(run().chaintimer, -1);
    run().chaintimer = 60;
    run().chained = 1;
    h.step();
    EXPECT_EQ(run().chaintimer, 59);
    EXPECT_NE(h.canvas.find_text("CHAIN"), nullptr);
    // These 39 frames bring the window from 59 to 20, the last value that shows the label; at 19
    // it is gone.
    h.step(39);
    EXPECT_NE(h.canvas.find_text("CHAIN"), nullptr);
    h.step();
    EXPECT_EQ(h.canvas.find_text("CHAIN"), nullptr);
}

// Tapping the pause keys while the ship is dead must not save time: the clock steps after
// the ship, which takes the pause back in every frame of its death.
TEST(RushDeath, CostsItsNinetyFramesHoweverThePlayerTaps) {
    for (Key k : {Key::backspace, Key::escape}) {
        SCOPED_TRACE(k == Key::backspace ? "Backspace" : "Escape");
        Harness h;  // the shipped Rush arena, spawners and all
        h.enter(Screen::rushgame);
        h.step(10);
        // The reference stays good across the respawn, which revives the same instance instead of
        // creating a new one.
        player& ship = h.only<player>();
        killer& hazard = h.world.create<killer>(ship.x, ship.y);
        hazard.cankill = 0;
        h.step();
        ASSERT_EQ(ship.died, 1);
        hazard.destroy();
        const Num at_death = h.only<timer>().secondsleft;
        Frame tap;
        // The pause keys act on release, so this frame repeated 89 times is a tap in each of them.
        tap.release(k);
        h.step(tap, 89);
        ASSERT_EQ(h.world.screen(), Screen::rushgame);
        h.step();  // the respawn
        EXPECT_EQ(ship.died, 0);
        EXPECT_EQ(h.only<timer>().secondsleft, at_death - 90);
    }
}

}  // namespace
}  // namespace quorvex::testing
