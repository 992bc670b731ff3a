// Hazards: spawn-in, chase speed, blast payout and statistics, death; the hazard spawners.
#include "arena/bomb.h"
#include "arena/killer.h"
#include "arena/multiplier.h"
#include "arena/spawners.h"
#include "arena_fixture.h"

namespace quorvex::testing {
namespace {

using Hazards = Arena;

// Far from the ship: it neither kills nor collects anything here.
constexpr double far_x = 700, far_y = 480;

killer& armed(World& w, double x = far_x, double y = far_y) {
    killer& k = w.create<killer>(x, y);
    k.cankill = 0;
    return k;
}

TEST_F(Hazards, HarmlessThroughItsSpawnInAndDeadlyAfter) {
    w().create<killer>(1040, 656);
    h.step(44);
    EXPECT_EQ(ship().died, 0);
    EXPECT_EQ(h.only<killer>().cankill, 1);
    h.step();
    EXPECT_EQ(ship().died, 1);
}

TEST_F(Hazards, SpawnInBlinksBetweenFourAndEightTenths) {
    killer& k = w().create<killer>(far_x, far_y);
    const double want[] = {0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.4, 0.5, 0.6, 0.7, 0.8, 0.7, 0.6};
    for (double a : want) {
        h.step();
        EXPECT_EQ(k.image_alpha, a);
        EXPECT_EQ(k.frame(), 1);
    }
    h.step(40);
    EXPECT_EQ(k.image_alpha, 1);  // armed: full opacity, armed look
    EXPECT_EQ(k.frame(), 0);
}

TEST_F(Hazards, SpeedRisesWithTheMultiplierInThreeSteps) {
    const std::pair<double, double> cases[] = {{1, 4}, {195, 4}, {196, 5}, {682, 5}, {683, 6}, {100000, 6}};
    for (auto [mult, want] : cases) {
        killer& k = armed(w());
        run().multiplier = mult;
        h.step();
        EXPECT_EQ(k.speed, want) << mult;
        k.destroy();
    }
}

TEST_F(Hazards, ChasesWhereTheShipWasThirteenStepsAgo) {
    killer& k = armed(w(), 1040, 400);
    ship().xPos[1] = 1040;
    ship().yPos[1] = 300;  // straight up, whatever the ship does now
    h.step();
    EXPECT_EQ(Num(k.direction), 90);
    EXPECT_EQ(k.image_angle, 90);
}

TEST_F(Hazards, PlainAndChainBlastsPayAndDrop) {
    struct Case {
        double chaintimer;
        double score, pickups, lifetimenorm_total;
    };
    for (const Case c : {Case{0, 70, 1, 70}, Case{30, 140, 2, 210}}) {
        Harness& hh = h;
        hh.enter(Screen::game);
        run().score = 0;
        run().multiplier = 7;
        run().chaintimer = c.chaintimer;
        killer& k = armed(w());
        w().create<bombexplode>(far_x, far_y);
        hh.step();
        EXPECT_EQ(run().score, c.score);
        ASSERT_EQ(w().count<multiplier>(), c.pickups);
        const multiplier* first = w().first<multiplier>();
        EXPECT_EQ(first->x, k.x - 2);
        EXPECT_EQ(first->y, k.y + 2);
        if (c.pickups == 2) {
            w().each<multiplier>([&](multiplier& m) {
                if (&m != first) {
                    EXPECT_EQ(m.x, k.x + 2);
                    EXPECT_EQ(m.y, k.y - 2);
                }
            });
        }
        EXPECT_EQ(k.givenpoints, 1);
        EXPECT_EQ(k.died, 1);
        EXPECT_EQ(k.frame(), 2);
        EXPECT_EQ(hh.saved("lifetimenorm"), c.lifetimenorm_total);
    }
    EXPECT_EQ(h.saved("enemieskilled"), 2);
}

TEST_F(Hazards, TwoBlastsPayOnce) {
    run().multiplier = 3;
    killer& k = armed(w());
    w().create<bombexplode>(far_x, far_y);  // plain: the window was closed
    w().create<bombexplode>(far_x, far_y);  // chain: the first one opened it
    h.step(3);
    EXPECT_EQ(run().score, 30);
    EXPECT_EQ(w().count<multiplier>(), 1);
    EXPECT_EQ(k.localchain, 1);  // the later contact still tells it a chain blast touched it
    EXPECT_EQ(h.saved("enemieskilled"), 1);
    EXPECT_EQ(h.saved("lifetimenorm"), 30);
}

TEST_F(Hazards, KilledWhileSpawningTurnsYellowKeepsItsBlinkAndThenGoes) {
    killer& k = w().create<killer>(far_x, far_y);
    h.step(3);
    w().create<bombexplode>(far_x, far_y);
    h.step();
    EXPECT_EQ(k.sprite_index->name, "killer_yellow");
    EXPECT_EQ(k.image_alpha, 0.6);  // its blink had reached 0.6 in the frame of the kill
    h.step(3);
    EXPECT_EQ(k.image_alpha, 0.6);
    // Six frames at half a frame per frame; it keeps chasing while it bursts.
    h.step(7);
    EXPECT_EQ(w().count<killer>(), 1);
    EXPECT_GT(k.speed, 0);
    h.step();
    EXPECT_EQ(w().count<killer>(), 0);
}

TEST_F(Hazards, DuringAReplayKillsScoreButLeaveTheLifetimeStatistics) {
    start_replay(10);
    armed(w());
    w().create<bombexplode>(far_x, far_y);
    h.step();
    EXPECT_EQ(run().score, 10);
    EXPECT_EQ(w().count<multiplier>(), 1);
    EXPECT_EQ(h.saved("enemieskilled"), -999);
    EXPECT_EQ(h.saved("lifetimenorm"), -999);
}

TEST_F(Hazards, TouchingHazardsDriftApart) {
    killer& a = armed(w(), far_x, far_y);
    killer& b = armed(w(), far_x, far_y);
    a.speed = b.speed = 0;
    run().pause = 1;  // standing still: only the push moves them, and not while paused
    h.step();
    EXPECT_EQ(a.x, far_x);
    run().pause = 0;
    // At the very same point both step along direction 0 and stay together.
    a.x = b.x = 1040;
    a.y = b.y = 300;
    ship().xPos[1] = 1040;
    ship().yPos[1] = 300;
    h.step();
    EXPECT_EQ(a.x, b.x);
    b.x = a.x + 6;
    const Num gap = b.x - a.x;
    h.step();
    EXPECT_GT(point_distance(a.x, a.y, b.x, b.y), gap);
}

// A paused frame is played by no replay, so nothing in it may kill, set off or end what
// the first frame of play would: the ship waits for play to die, a bomb to go off, and a
// dying hazard holds its death from the very frame a key pauses the game.
TEST_F(Hazards, APausedFrameKillsNoShip) {
    armed(w(), 1040, 656);
    run().pause = 1;
    h.step(3);
    EXPECT_EQ(ship().died, 0);
    run().pause = 0;
    h.step();
    EXPECT_EQ(ship().died, 1);
}

TEST_F(Hazards, APausedShipSetsOffNoBomb) {
    w().create<bomb>(1040, 656);
    run().pause = 1;
    h.step(3);
    EXPECT_EQ(w().count<bomb>(), 1);
    EXPECT_EQ(w().count<bombexplode>(), 0);
    run().pause = 0;
    h.step();
    EXPECT_EQ(w().count<bomb>(), 0);
    EXPECT_EQ(w().count<bombexplode>(), 1);
}

TEST_F(Hazards, ADeathHoldsFromTheFrameAKeyPausesAndAPausedBlastWaitsForPlay) {
    killer& dying = armed(w());
    dying.givenpoints = 1;
    dying.died = 1;
    dying.image_index = 2;
    h.step();
    ASSERT_EQ(dying.image_index, 2.5);
    h.step(Frame().release(Key::backspace));  // unpaused begin step, paused from the key on
    ASSERT_EQ(run().pause, 1);
    EXPECT_EQ(dying.image_index, 2.5);

    killer& met = armed(w(), 1300, 800);
    w().create<bombexplode>(1300, 800);
    const Num score = run().score;
    h.step(3);
    EXPECT_EQ(met.givenpoints, 0);  // a paused blast catches nothing
    EXPECT_EQ(run().score, score);
    EXPECT_EQ(w().count<multiplier>(), 0);
    run().pause = 0;
    h.step();
    EXPECT_EQ(met.givenpoints, 1);  // the first frame of play does
    EXPECT_GT(run().score, score);
    EXPECT_EQ(met.image_index, 2.5);
}

// ---- spawners

class Spawners : public Arena {
protected:
    template <class S>
    S& spawner() {
        return w().create<S>(0, 0);
    }
};

TEST_F(Spawners, EndlessReleasesItsFirstGroupInFrame61AndRushInFrame1) {
    spawner<enemyspawner>();
    h.step(60);
    EXPECT_EQ(w().count<killer>(), 0);
    h.step();
    EXPECT_EQ(w().count<killer>(), 3);

    h.enter(Screen::game);
    spawner<rushenemyspawner>();
    h.step();
    EXPECT_EQ(w().count<killer>(), 4);
}

TEST_F(Spawners, BandsHaveStrictBounds) {
    struct Case {
        bool rush;
        double rate_after_decay;
        int group;
        double timer;  // -1: no band matched, the timer stays run out
    };
    const Case cases[] = {
        {false, 0.9, 3, 45 * 0.9},  {false, 0.85, 0, -1}, {false, 0.7, 4, 40 * 0.7},
        {false, 0.6, 0, -1},        {false, 0.5, 5, 38 * 0.5}, {false, 0.4, 0, -1},
        {false, 0.3, 5, 35 * 0.3},  {true, 0.9, 4, 25},        {true, 0.6, 0, -1},
        {true, 0.3, 5, 15},
    };
    for (const Case& c : cases) {
        h.enter(Screen::game);
        hazardspawning& s = c.rush ? static_cast<hazardspawning&>(spawner<rushenemyspawner>())
                                   : static_cast<hazardspawning&>(spawner<enemyspawner>());
        s.spawnrate = c.rate_after_decay + (c.rush ? rushenemyspawner::rules : enemyspawner::rules).decay;
        s.spawntimer = 0;
        h.step();
        EXPECT_EQ(w().count<killer>(), c.group) << c.rush << " " << c.rate_after_decay;
        EXPECT_EQ(s.spawntimer, c.timer) << c.rush << " " << c.rate_after_decay;
    }
}

TEST_F(Spawners, CornerCycleTakesTwentyOneFrames) {
    auto& s = spawner<enemyspawner>();
    std::vector<std::pair<double, double>> seen;
    for (int i = 0; i < 22; ++i) {
        h.step();
        seen.emplace_back(s.x.raw(), s.y.raw());
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(seen[i], (std::pair{672.0, 464.0}));
    for (int i = 5; i < 10; ++i) EXPECT_EQ(seen[i], (std::pair{1392.0, 464.0}));
    for (int i = 10; i < 15; ++i) EXPECT_EQ(seen[i], (std::pair{672.0, 832.0}));
    for (int i = 15; i < 21; ++i) EXPECT_EQ(seen[i], (std::pair{1392.0, 832.0}));
    EXPECT_EQ(seen[21], (std::pair{672.0, 464.0}));
}

TEST_F(Spawners, TheCapIsTestedBeforeAGroupAndHoldsTheRate) {
    ship().x = 300;  // out of the way of the bombs
    ship().y = 300;
    auto& hazards = spawner<enemyspawner>();
    auto& bombs = spawner<bombspawner>();
    for (int i = 0; i < 119; ++i) armed(w(), 700 + (i % 20) * 30, 470 + (i / 20) * 30).cankill = 45;
    hazards.spawnrate = 0.3;
    hazards.spawntimer = 0;
    h.step();
    EXPECT_EQ(w().count<killer>(), 124);  // 119 + a group of five

    hazards.spawntimer = -1;
    bombs.spawntimer = -1;
    const Num rate = hazards.spawnrate, bomb_rate = bombs.spawnrate;
    h.step(5);
    EXPECT_EQ(w().count<killer>(), 124);
    EXPECT_EQ(hazards.spawnlimit, 1);
    EXPECT_EQ(hazards.spawnrate, rate);
    EXPECT_EQ(w().count<bomb>(), 0);
    EXPECT_EQ(bombs.spawnrate, bomb_rate);

    // Five hazards go: the timers that ran on below 0 release at once.
    int gone = 0;
    w().each<killer>([&](killer& k) {
        if (gone++ < 5) k.destroy();
    });
    h.step();
    EXPECT_EQ(hazards.spawnlimit, 0);
    EXPECT_EQ(w().count<killer>(), 124);
    EXPECT_EQ(w().count<bomb>(), 1);
}

TEST_F(Spawners, RushHoldsItsHazardsWhileTheShipIsDeadEndlessDoesNot) {
    for (bool rush : {false, true}) {
        h.enter(Screen::game);
        hazardspawning& s = rush ? static_cast<hazardspawning&>(spawner<rushenemyspawner>())
                                 : static_cast<hazardspawning&>(spawner<enemyspawner>());
        s.spawntimer = 0;
        ship().died = 1;
        ship().dietimer = 1000;
        h.step();
        EXPECT_EQ(w().count<killer>() > 0, !rush) << rush;
    }
}

// A group that is due waits for play: a replay holds no paused frame, so one let out during
// a pause (a Rush respawn frame paused by a key) comes a frame later in the playback.
TEST_F(Spawners, ADueGroupWaitsForThePauseToEnd) {
    for (bool rush : {false, true}) {
        h.enter(Screen::game);
        hazardspawning& s = rush ? static_cast<hazardspawning&>(spawner<rushenemyspawner>())
                                 : static_cast<hazardspawning&>(spawner<enemyspawner>());
        s.spawntimer = -5;
        s.spawnrate = 0.5;  // well inside a band, so only the pause can hold the group
        run().pause = 1;
        h.step(3);
        EXPECT_EQ(w().count<killer>(), 0) << rush;
        EXPECT_EQ(s.spawntimer, -5) << rush;
        run().pause = 0;
        h.step();
        EXPECT_GT(w().count<killer>(), 0) << rush;
    }
}

}  // namespace
}  // namespace quorvex::testing
