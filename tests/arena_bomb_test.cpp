// Bombs, plain and chain blasts, and the bomb spawners.
#include "arena/bomb.h"
#include "arena/killer.h"
#include "arena/spawners.h"
#include "arena_fixture.h"

namespace quorvex::testing {
namespace {

using Bombs = Arena;

// Matches whole log entries, so "chainexplosion" is not counted as an "explosion".
int sounds(const Harness& h, std::string_view name) {
    return static_cast<int>(std::count(h.audio.log.begin(), h.audio.log.end(), "sound " + std::string(name) + " 0"));
}

// The pointers hold only until a step removes a blast, so take a new list after stepping. Callers
// rely on older blasts coming first.
std::vector<bombexplode*> blasts(World& w) {
    std::vector<bombexplode*> out;
    w.each<bombexplode>([&](bombexplode& b) { out.push_back(&b); });
    return out;
}

// The bomb lies on the ship's starting point, so the next step sets it off.
TEST_F(Bombs, FirstIsPlainAndOneWithinTheWindowIsAChain) {
    w().create<bomb>(1040, 656);
    h.step();
    ASSERT_EQ(w().count<bombexplode>(), 1);
    bombexplode& plain = *w().first<bombexplode>();
    EXPECT_EQ(plain.image_xscale, 5);
    EXPECT_EQ(plain.localchain, 0);
    EXPECT_EQ(run().chained, 0);
    EXPECT_EQ(run().chaintimer, 60);
    EXPECT_EQ(sounds(h, "explosion"), 1);

    run().chaintimer = 1;  // the last frame of the window
    w().create<bomb>(1040, 656);
    h.step();
    const auto now = blasts(w());
    // The first blast is still burning two steps after it began, so the chain blast is the second
    // entry.
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[1]->image_xscale, 8);
    EXPECT_EQ(now[1]->image_yscale, 8);
    EXPECT_EQ(now[1]->localchain, 1);
    EXPECT_EQ(run().chained, 1);
    EXPECT_EQ(sounds(h, "chainexplosion"), 1);
    EXPECT_EQ(h.saved("bombs"), 2);
}

// Both bombs go off in one step: the first blast opens the chain window and the second already
// finds it open.
TEST_F(Bombs, ManyBombsInOneFrameGiveOnePlainBlastAndChainsForTheRest) {
    for (int i = 0; i < 2; ++i) w().create<bomb>(1040, 656);
    h.step();
    auto both = blasts(w());
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0]->localchain, 0);
    EXPECT_EQ(both[1]->localchain, 1);
    EXPECT_EQ(sounds(h, "explosion"), 1);
    EXPECT_EQ(sounds(h, "chainexplosion"), 1);

    // A heap of them at once: every one goes off, each once, and nothing else grows.
    h.step(20);
    // The 20 steps before this outlast a blast's 15, so the count of 40 below holds new blasts
    // only. The saved total keeps the first two: 2 + 40 = 42.
    for (int i = 0; i < 40; ++i) w().create<bomb>(1040, 656);
    h.step();
    EXPECT_EQ(w().count<bomb>(), 0);
    EXPECT_EQ(w().count<bombexplode>(), 40);
    EXPECT_EQ(h.saved("bombs"), 42);
    h.step(15);
    EXPECT_EQ(w().count<bombexplode>(), 0);
}

TEST_F(Bombs, AWreckPassesThroughAndAReplayKeepsTheStatistic) {
    ship().died = 1;
    ship().dietimer = 1000;
    w().create<bomb>(1040, 656);
    h.step();
    EXPECT_EQ(w().count<bomb>(), 1);
    EXPECT_EQ(w().count<bombexplode>(), 0);

    // Entering the arena again brings a living ship and drops the bomb left on the wreck, so the
    // one blast below comes from the new bomb.
    start_replay(5);
    w().create<bomb>(1040, 656);
    h.step();
    EXPECT_EQ(w().count<bombexplode>(), 1);
    EXPECT_EQ(h.saved("bombs"), -999);
}

TEST_F(Bombs, BlastTakesTheWalkAngleAndLastsHalfASecond) {
    // Set before the blast is created, because the angle is checked before any step has run.
    run().stepx = 50;
    auto& b = w().create<bombexplode>(700, 480);
    EXPECT_EQ(b.image_angle, 179.5);
    // Half a second is 15 steps: the blast is there after 14 and gone after one more.
    h.step(14);
    EXPECT_EQ(w().count<bombexplode>(), 1);
    h.step();
    EXPECT_EQ(w().count<bombexplode>(), 0);
}

TEST_F(Bombs, ABlastReachesFurtherAsAChain) {
    // A hazard 90 pixels out: beyond a plain blast's reach, inside a chain blast's.
    for (double chaintimer : {0.0, 30.0}) {
        // A new arena for each case, so the first case's hazard and blast cannot affect the
        // second.
        h.enter(Screen::game);
        run().chaintimer = chaintimer;
        killer& k = w().create<killer>(790, 480);
        // Skips the spawn-in, so the blast meets an armed hazard.
        k.cankill = 0;
        w().create<bombexplode>(700, 480);
        h.step();  // the hazard comes about 4 pixels nearer, chasing the ship
        EXPECT_EQ(k.givenpoints, chaintimer > 0 ? 1 : 0) << chaintimer;
    }
}

TEST_F(Bombs, PathDriftsSlowlyAndStopsWhilePaused) {
    auto& b = w().create<bomb>(700, 480);
    h.step(10);
    const Num moved = point_distance(700, 480, b.x, b.y);
    EXPECT_GT(moved, 1);
    // Ten steps cover at most 2 pixels, an average of 0.2 a step; the tiny excess allows for
    // rounding.
    EXPECT_LE(moved, 2.00001);
    run().pause = 1;
    const Num x = b.x, y = b.y;
    h.step(10);
    EXPECT_EQ(b.x, x);
    EXPECT_EQ(b.y, y);
}

// ---- spawners

class BombSpawners : public Arena {
protected:
    // The base class has already entered the arena, so the ship exists here. A case that enters it
    // again gets a new ship at the usual place and must move that one itself.
    BombSpawners() {
        ship().x = 300;  // well away from where the walk puts bombs
        ship().y = 300;
    }
};

TEST_F(BombSpawners, EndlessFirstBombAtFrame61ThenTheCap) {
    auto& s = w().create<bombspawner>(0, 0);
    h.step(60);
    EXPECT_EQ(w().count<bomb>(), 0);
    h.step();
    EXPECT_EQ(w().count<bomb>(), 1);
    // The release sets the timer to 180 times the spawn rate, which has dropped from 1 by 0.00022
    // in each of 61 frames: 180 * 0.98658 = 177.5844.
    EXPECT_NEAR(s.spawntimer.raw(), 180 * (1 - 61 * 0.00022), 1e-9);

    // With the bomb just released these make ten, the cap, so a timer that has run out releases
    // nothing.
    for (int i = 0; i < 9; ++i) w().create<bomb>(700 + i * 40, 480);
    s.spawntimer = 0;
    h.step(30);
    EXPECT_EQ(w().count<bomb>(), 10);
    EXPECT_LT(s.spawntimer, -29);  // ran on below 0 ...
    w().first<bomb>()->destroy();
    h.step();
    EXPECT_EQ(w().count<bomb>(), 10);  // ... so the next one comes at once
}

TEST_F(BombSpawners, GuardsByMode) {
    struct Case {
        bool rush;
        double died, rushdeath;
        bool released;
    };
    const Case cases[] = {
        {false, 1, 0, false},  // Endless: no bombs for a wreck
        {true, 1, 0, true},    // Rush: bombs through the death animation ...
        {true, 1, 1, false},   // ... but not while a respawn is due
        {true, 0, 0, true},
    };
    // Entering the arena clears the last case's bombs, so a count of 1 can only be this case's
    // release.
    for (const Case& c : cases) {
        h.enter(Screen::game);
        ship().x = 300;
        ship().died = c.died;
        ship().dietimer = 1000;
        run().rushdeath = c.rushdeath;
        // The casts give both branches one type, the shared base, through which the timer is set
        // for either mode.
        bombspawning& s = c.rush ? static_cast<bombspawning&>(w().create<rushbombspawner>(0, 0))
                                 : static_cast<bombspawning&>(w().create<bombspawner>(0, 0));
        // A bomb is now due, which leaves the guard as the thing that decides whether it comes.
        s.spawntimer = 0;
        h.step();
        EXPECT_EQ(w().count<bomb>() == 1, c.released) << c.rush << c.died << c.rushdeath;
    }
}

TEST_F(BombSpawners, RushStartsSlowerAndCapsAtEight) {
    auto& s = w().create<rushbombspawner>(0, 0);
    EXPECT_EQ(s.spawnrate, 0.8);
    // Eight bombs placed by hand fill the cap before the timer is made due, so the count must stay
    // at 8 for all three steps.
    for (int i = 0; i < 8; ++i) w().create<bomb>(700 + i * 40, 480);
    s.spawntimer = 0;
    h.step(3);
    EXPECT_EQ(w().count<bomb>(), 8);
    s.spawnrate = 0.4;  // its floor
    h.step();
    EXPECT_EQ(s.spawnrate, 0.4);
}

}  // namespace
}  // namespace quorvex::testing
