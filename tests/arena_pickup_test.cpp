// Multiplier pickups: first heading, life stages under pause, pull and collection.
#include "arena/multiplier.h"
#include "arena_fixture.h"

namespace quorvex::testing {
namespace {

using Pickups = Arena;

TEST_F(Pickups, FirstHeadingFollowsTheDistanceToTheShip) {
    const std::pair<double, double> cases[] = {{140, 0}, {141, 90}, {142, 180}, {143, 270}, {0, 0}, {49, 0}, {99, 90}};
    for (auto [distance, heading] : cases) {
        // Below the ship, so the distance is a plain vertical one.
        auto& m = w().create<multiplier>(1040, 656 + distance);
        EXPECT_EQ(m.chancemaker, distance);
        EXPECT_EQ(Num(m.direction), heading) << distance;
        m.destroy();
    }
    EXPECT_EQ(first_heading(140.4), 0);  // the distance is rounded first
}

// Over a pause a moving pickup stands exactly where it was and keeps its heading, and goes
// on at the speed its stage gives: a replay holds no paused frame, so a pickup that turned
// (or was set on a whole pixel, or given a speed from before the pause) would fly
// elsewhere in the playback.
TEST_F(Pickups, APauseLeavesAMovingPickupAsItFoundIt) {
    for (int before : {3, 9}) {  // well inside the first stage, and on its last frame
        // The same pickup in an arena that never pauses, frame for frame.
        Harness g(PlatformKind::android, table({}));
        g.enter(Screen::game);
        auto& played = g.world.create<multiplier>(600, 400);
        h.enter(Screen::game);
        auto& paused = w().create<multiplier>(600, 400);
        h.step(before);
        g.step(before);
        const Num x = paused.x, y = paused.y, heading = paused.direction;
        run().pause = 1;
        h.step(25);
        EXPECT_EQ(paused.x, x) << before;
        EXPECT_EQ(paused.y, y) << before;
        EXPECT_EQ(Num(paused.direction), heading) << before;
        run().pause = 0;
        h.step(3);
        g.step(3);
        EXPECT_EQ(paused.x, played.x) << before;
        EXPECT_EQ(paused.y, played.y) << before;
        EXPECT_EQ(Num(paused.direction), Num(played.direction)) << before;
        EXPECT_EQ(paused.speed, played.speed) << before;
    }
}

TEST_F(Pickups, LivesOneHundredFiftyUnpausedFramesHoweverLongThePause) {
    auto& m = w().create<multiplier>(600, 400);
    h.step(5);
    EXPECT_EQ(m.speed, 2);
    run().pause = 1;
    h.step(300);
    EXPECT_EQ(m.speed, 0);
    EXPECT_EQ(m.justpaused, 1);
    EXPECT_EQ(m.savedspeed, 2);
    EXPECT_EQ(m.dietimer, 85);
    EXPECT_EQ(m.image_alpha, 1);
    run().pause = 0;
    h.step();
    EXPECT_EQ(m.speed, 2);  // given back
    EXPECT_EQ(m.justpaused, 0);
    h.step(30);
    EXPECT_EQ(m.speed, 1);
    h.step(20);
    EXPECT_EQ(m.speed, 0);
    h.step(93);  // unpaused frame 149
    EXPECT_EQ(w().count<multiplier>(), 1);
    h.step();
    EXPECT_EQ(w().count<multiplier>(), 0);
}

TEST_F(Pickups, BlinksOnlyInItsSecondStage) {
    auto& m = w().create<multiplier>(600, 400);
    h.step(89);
    EXPECT_EQ(m.image_alpha, 1);
    bool dimmed = false;
    for (int i = 0; i < 40; ++i) {
        h.step();
        dimmed = dimmed || m.image_alpha < 1;
        EXPECT_GE(m.image_alpha, -0.5);
        EXPECT_LE(m.image_alpha, 1.5);
    }
    EXPECT_TRUE(dimmed);
}

TEST_F(Pickups, PulledAndCollectedByTheLivingShip) {
    run().multiplier = 5;
    w().create<multiplier>(1040, 700);
    w().create<multiplier>(1040, 700);
    int frames = 0;
    while (w().count<multiplier>() > 0 && frames < 10) {
        h.step();
        ++frames;
    }
    EXPECT_EQ(w().count<multiplier>(), 0);
    EXPECT_EQ(run().multiplier, 7);  // both in the same frame
    EXPECT_EQ(h.saved("multipliers"), 2);
    EXPECT_EQ(std::count(h.audio.log.begin(), h.audio.log.end(), "sound pickupmultiplier 0"), 2);
}

TEST_F(Pickups, AWreckNeitherPullsNorCollects) {
    ship().died = 1;
    ship().dietimer = 1000;
    auto& m = w().create<multiplier>(1040, 660);
    h.step(5);
    EXPECT_EQ(w().count<multiplier>(), 1);
    EXPECT_LT(m.speed, 5);
    EXPECT_EQ(run().multiplier, 1);
}

TEST_F(Pickups, DuringAReplayCollectingRaisesTheMultiplierOnly) {
    start_replay(10);
    w().create<multiplier>(1040, 660);
    h.step(3);
    EXPECT_EQ(run().multiplier, 2);
    EXPECT_EQ(h.saved("multipliers"), -999);
}


// A replay holds no paused frame: a pickup that moved, or was collected, while paused would
// be met elsewhere, or not yet, in the playback.
TEST_F(Pickups, PausedItNeitherMovesNorIsCollectedEvenAfterAPull) {
    auto& m = w().create<multiplier>(1040, 700);
    run().pause = 1;
    h.step();  // parks its speed
    run().pause = 0;
    h.step();  // pulled: the parked speed is not given back
    ASSERT_EQ(m.speed, multiplier::pull_speed);
    run().pause = 1;
    const Num x = m.x, y = m.y;
    h.step(5);
    EXPECT_EQ(m.x, x);
    EXPECT_EQ(m.y, y);

    // Only its handle outlives the collection: the instance itself is gone after the frame.
    const InstanceRef on_ship{w().create<multiplier>(1040, 656).id()};
    h.step(3);
    EXPECT_EQ(w().count<multiplier>(), 2);
    EXPECT_EQ(run().multiplier, 1);
    run().pause = 0;
    h.step();
    EXPECT_FALSE(w().find_any(on_ship));
    EXPECT_GE(run().multiplier, 2);
}

}  // namespace
}  // namespace quorvex::testing
