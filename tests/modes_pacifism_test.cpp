// Pacifism: the orb's value and statistics, the multiplier, the hazards' corners, their
// spawn-in and their bounces off the walls, the pointer, the pause and the replay.
#include <cmath>
#include <numbers>

#include "arena/player.h"
#include "arena/walk.h"
#include "harness.h"
#include "replay_walk.h"
#include "modes/modes.h"
#include "arena/wall.h"

namespace quorvex::testing {
namespace {

class Pacifism : public ::testing::Test {
protected:
    Pacifism() { h.enter(Screen::pacifism); }
    player& ship() { return h.only<player>(); }
    RunState& run() { return h.world.run; }
    pacenergymonitor& monitor() { return h.only<pacenergymonitor>(); }

    // Flies the ship onto the orb: it is taken in the collision phase of the next frame.
    void take_orb() {
        if (!h.world.exists<pacbomb>()) h.step();
        const pacbomb& orb = h.only<pacbomb>();
        ship().x = orb.x;
        ship().y = orb.y;
        h.step();
    }
    void step_until_value(Num value) {
        for (int guard = 0; guard < 1000 && run().rempoints != value; ++guard) h.step();
        ASSERT_EQ(run().rempoints, value);
    }

    Harness h;
};

TEST_F(Pacifism, OrbValueFallsEveryFourthUnpausedFrameDownToTen) {
    h.step(3);
    EXPECT_EQ(run().rempoints, 100);
    h.step();
    EXPECT_EQ(run().rempoints, 99);
    run().pause = 1;
    h.step(40);
    EXPECT_EQ(run().rempoints, 99);
    run().pause = 0;
    h.step(356);  // 360 unpaused frames in all
    EXPECT_EQ(run().rempoints, 10);
    h.step(200);
    EXPECT_EQ(run().rempoints, 10);
}

TEST_F(Pacifism, CountdownCarriesOverATakenOrb) {
    h.step(400);
    ASSERT_EQ(run().rempoints, 10);
    take_orb();
    EXPECT_EQ(run().score, 10);
    EXPECT_EQ(run().multiplier, 2);
    EXPECT_EQ(run().rempoints, 100);
    // `lowerpoint` kept counting at 10, so the fresh orb loses its first point at once.
    h.step();
    EXPECT_EQ(run().rempoints, 99);
}

TEST_F(Pacifism, MultiplierClimbsByTheOrbsTakenAndEachOrbPaysAtTheOldMultiplier) {
    const double want[] = {2, 4, 7, 11, 16, 22};
    for (double m : want) {
        h.step();
        const Num before = run().multiplier, score = run().score;
        run().rempoints = 50;
        monitor().lowerpoint = 0;  // no tick in the frame of the take
        take_orb();
        EXPECT_EQ(run().score - score, 50 * before);
        EXPECT_EQ(run().multiplier, m);
        EXPECT_EQ(run().rempoints, 100);
    }
    EXPECT_EQ(run().pointseaten, 6);
    // 22 reaches the first milestone; in Pacifism its banner stands above the ship.
    const DrawCall* banner = h.canvas.find_text("x 20");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(Num(banner->y), ship().y - 64);
    h.step();  // the sixth orb's hazard comes out in the next step
    EXPECT_EQ(h.world.count<packiller>(), 6);
}

TEST_F(Pacifism, OrbStatisticsAreWrittenInOneOpeningWithTheirAverage) {
    h.save("pointseaten", 3);
    h.save("cleanpacpoints", 150);
    h.save("lifetimepacs", 500);
    h.step();
    take_orb();  // worth 100 at multiplier 1
    step_until_value(90);
    take_orb();  // worth 90 at multiplier 2
    EXPECT_EQ(run().score, 100 + 180);
    EXPECT_EQ(h.saved("pointseaten"), 5);
    EXPECT_EQ(h.saved("cleanpacpoints"), 340);
    EXPECT_EQ(h.saved("lifetimepacs"), 780);
    EXPECT_EQ(h.saved("averagepointseaten"), 68);
    EXPECT_EQ(h.saved("pacplays"), 1);
}

TEST_F(Pacifism, ADeadShipTakesNoOrb) {
    h.step();
    ship().died = 1;
    take_orb();
    EXPECT_EQ(run().pointseaten, 0);
    EXPECT_TRUE(h.world.exists<pacbomb>());
}

TEST_F(Pacifism, HazardEntersAtTheCornerThatStepxSelects) {
    const std::tuple<double, double, double> cases[] = {
        {1, 672, 464},   {25, 672, 464},   {26, 1392, 464}, {50, 1392, 464},
        {51, 672, 832},  {75, 672, 832},   {76, 1392, 832}, {100, 1392, 832}};
    run().pause = 1;  // the walk stands; the spawner works on
    for (auto [stepx, cx, cy] : cases) {
        run().stepx = stepx;
        run().spawnenemy = 1;
        h.step();
        EXPECT_EQ(run().spawnenemy, 0);
        packiller* newest = nullptr;
        h.world.each<packiller>([&](packiller& k) { newest = &k; });
        ASSERT_NE(newest, nullptr);
        EXPECT_EQ(newest->x, cx) << stepx;
        EXPECT_EQ(newest->y, cy) << stepx;
        EXPECT_EQ(Num(newest->direction), walk_angle(run())) << stepx;
    }
}

TEST_F(Pacifism, NewHazardIsHarmlessForFortyFiveUnpausedFramesAndPulses) {
    h.step();
    packiller& k = h.world.create<packiller>(ship().x, ship().y);
    const double alphas[] = {0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.4, 0.5, 0.6, 0.7, 0.8, 0.7};
    for (double a : alphas) {
        k.x = ship().x;
        k.y = ship().y;
        h.step();
        EXPECT_EQ(k.image_alpha, a);
        EXPECT_EQ(k.frame(), 1);
    }
    for (int f = 12; f < 44; ++f) {
        k.x = ship().x;
        k.y = ship().y;
        h.step();
    }
    EXPECT_EQ(ship().died, 0);
    EXPECT_EQ(k.cankill, 1);
    h.audio.log.clear();
    k.x = ship().x;
    k.y = ship().y;
    h.step();
    EXPECT_EQ(k.cankill, 0);
    EXPECT_EQ(k.image_alpha, 1);
    EXPECT_EQ(k.frame(), 0);
    EXPECT_EQ(ship().died, 1);
    EXPECT_EQ(h.audio.log, (std::vector<std::string>{"sound death 0", "stop"}));
}

TEST_F(Pacifism, HazardSpinsFasterNearTheShipAndWobblesFasterFarFromIt) {
    h.step();
    packiller& k = h.world.create<packiller>(ship().x + 100, ship().y);
    h.step();  // spinspeed is still 0 from creation: a full 30 degrees
    EXPECT_EQ(k.image_angle, 30);
    EXPECT_EQ(k.spinspeed, 5);
    EXPECT_EQ(k.scaleamount, 0.01);
    EXPECT_EQ(k.image_xscale, 0.99);
    h.step();
    EXPECT_EQ(k.image_angle, 30 + 25);
    k.x = ship().x + 1000;
    h.step();
    EXPECT_EQ(k.spinspeed, 15);  // capped from 300 pixels on
}

TEST_F(Pacifism, PauseFreezesOrbValueHazardsAndHidesTheHelpers) {
    h.step(2);
    packiller& k = h.world.create<packiller>(900, 600);
    h.step();
    run().pause = 1;
    h.step();
    const Num kx = k.x, ky = k.y, angle = k.image_angle, value = run().rempoints;
    const pacbomb& orb = h.only<pacbomb>();
    const Num ox = orb.x, oy = orb.y;
    h.step(20);
    EXPECT_EQ(k.x, kx);
    EXPECT_EQ(k.y, ky);
    EXPECT_EQ(k.image_angle, angle);
    EXPECT_EQ(orb.x, ox);
    EXPECT_EQ(orb.y, oy);
    EXPECT_EQ(run().rempoints, value);
    EXPECT_EQ(h.only<nextpointer>().pointeralpha, 0);
    EXPECT_EQ(h.canvas.find_text(to_text(value)), nullptr);

    // With the ship dead the hazards move on, paused or not.
    ship().died = 1;
    run().pause = 1;
    h.world.frame({});
    EXPECT_NE(k.x, kx);
}

// A hazard that stands still in a pause has no motion to take it into a wall: it keeps its
// heading, and turns only when it moves again, before it could touch the wall.
TEST_F(Pacifism, APausedHazardBesideAWallKeepsItsHeading) {
    h.step();
    packiller& k = h.world.create<packiller>(1000, 429);  // 13 pixels below the top face
    k.direction = 60;
    run().pause = 1;
    h.step(20);
    EXPECT_EQ(Num(k.direction), 60);
    EXPECT_EQ(k.y, 429);
    run().pause = 0;
    h.step();
    EXPECT_EQ(Num(k.direction), 300);
    EXPECT_GE(k.y.raw(), 416 + 11);
}

TEST_F(Pacifism, ValueShowsUnderTheShipAndThePointerAimsAtTheOrb) {
    h.step();
    pacbomb& orb = h.only<pacbomb>();
    orb.path_end();
    orb.x = ship().x + 100;
    orb.y = ship().y - 100;  // up and to the right: 45 degrees
    h.step();
    EXPECT_EQ(h.only<nextpointer>().pointerdirection, 45 - 135);
    EXPECT_EQ(h.only<nextpointer>().pointeralpha, 1);
    const DrawCall* value = h.canvas.find_text(to_text(run().rempoints));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(Num(value->x), ship().x);
    EXPECT_EQ(Num(value->y), ship().y + 18);
    EXPECT_DOUBLE_EQ(value->scale, 0.8);
    EXPECT_DOUBLE_EQ(value->alpha, 0.8);
}

TEST_F(Pacifism, ReplayScoresButWritesNoPlayAndNoStatistics) {
    {
        auto out = h.storage.open_write("pachsreplay.txt");
        for (const WalkStep& s : honest_walk(50))
            for (double v : {0.0, 0.0, 0.0, s.stepx, s.stepy}) out->write_number_line(v);
        out->close();
    }
    const Num plays = h.saved("pacplays");
    h.world.app.replaying = 1;
    h.enter(Screen::pacifism);
    h.step();
    take_orb();
    EXPECT_EQ(run().score, 100);
    EXPECT_EQ(run().multiplier, 2);
    EXPECT_EQ(h.saved("pacplays"), plays);
    EXPECT_EQ(h.saved("pointseaten"), -999);
    EXPECT_EQ(h.saved("averagepointseaten"), -999);
}

// ---- walls

class probe final : public Instance {};

ScreenTable walls_only() {
    ScreenTable t = make_screen_table();
    t[static_cast<std::size_t>(Screen::pacifism)].populate = [](World& w) { build_pacifism_walls(w); };
    return t;
}

class Walls : public ::testing::Test {
protected:
    Walls() : h(PlatformKind::linux, walls_only()) { h.enter(Screen::pacifism); }
    Harness h;
};

TEST_F(Walls, BounceMirrorsTheDirectionInTheSurface) {
    // The arena's faces stand at x 624 and 1456, y 416 and 896; one slanted wall runs at
    // 45 degrees, facing down and to the right.
    h.world.create<wall>(700, 800, 800, 700);
    struct Case {
        const char* what;
        double x, y, dir, want;
    };
    const Case cases[] = {
        {"top, rising to the right", 1000, 428, 60, 300},
        {"top, straight up", 1000, 428, 90, 270},
        {"bottom, falling to the left", 1000, 884, 200, 160},
        {"right, heading right and up", 1444, 600, 30, 150},
        {"left, heading left and down", 636, 600, 190, 350},
        {"slanted, head-on", 754, 754, 135, 315},
        {"slanted, straight up", 754, 754, 90, 0},
        {"slanted, straight left", 754, 754, 180, 270},
        {"top-right corner", 1444, 428, 45, 225},
        {"top, moving away", 1000, 428, 270, 270},
        {"top, running along it", 1000, 428, 0, 0},
        {"behind the top face, heading further out", 1000, 405, 100, 260},
        {"behind the top face, heading back in", 1000, 405, 260, 260},
        {"clear of every wall", 1000, 600, 60, 60},
    };
    for (const Case& c : cases) {
        probe& p = h.world.create<probe>(c.x, c.y);
        p.direction = c.dir;
        bounce_off_walls(h.world, p, 3, 11);
        EXPECT_NEAR(Num(p.direction).raw(), c.want, 1e-6) << c.what;
        p.destroy();
    }
}

// A crowd of hazards thrown at the walls from every angle, corners included, for two
// minutes of play: none gets through, and none stays in touch with a wall for longer than
// a glancing bounce takes.
TEST_F(Walls, CrowdedHazardsNeverEscapeNorStick) {
    struct Start {
        double x, y;
    };
    const Start starts[] = {{640, 432}, {1440, 432}, {640, 880}, {1440, 880}, {1040, 428},
                            {1444, 656}, {1040, 884}, {636, 656}, {1040, 656}};
    std::vector<packiller*> crowd;
    for (int k = 0; k < 45; ++k) {
        const Start s = starts[k % 9];
        packiller& p = h.world.create<packiller>(s.x, s.y);
        p.direction = k * 8.0 + (k % 4 == 0 ? 0 : 0.37 * k);
        crowd.push_back(&p);
    }
    std::vector<int> touching(crowd.size(), 0);
    for (int f = 1; f <= 3600; ++f) {
        h.step();
        for (std::size_t i = 0; i < crowd.size(); ++i) {
            const double x = crowd[i]->x.raw(), y = crowd[i]->y.raw();
            const double gap = std::min({x - 624, 1456 - x, y - 416, 896 - y});
            ASSERT_GE(gap, 11 - 1e-6) << "hazard " << i << " frame " << f;
            touching[i] = gap < 11.5 ? touching[i] + 1 : 0;
            ASSERT_LE(touching[i], 20) << "hazard " << i << " stuck at frame " << f;
        }
    }
}

}  // namespace
}  // namespace quorvex::testing
