// Trail pieces, afterimages and the trail colour: their timelines and the pause.
#include "arena/player.h"
#include "arena/trail.h"
#include "art/paint.h"
#include "harness.h"

namespace quorvex::testing {
namespace {

class Trails : public ::testing::Test {
protected:
    Trails() { h.enter(Screen::game); }
    RunState& run() { return h.world.run; }
    player& ship() { return h.only<player>(); }
    Harness h;
};

TEST_F(Trails, PiecesLeaveRightThenLeftShowOnTheThirdStepAndGoOnTheNineteenth) {
    Frame right;
    right.hold({Key::d});  // the keyboard gives speed 7 heading 0 from the first step
    h.step(right);
    ASSERT_EQ(h.world.count<trail>(), 0);  // still at rest in the first begin step
    h.step(right);
    h.step(right);
    std::vector<trail*> pieces;
    h.world.each<trail>([&](trail& t) { pieces.push_back(&t); });
    ASSERT_EQ(pieces.size(), 2u);
    // To the right of a ship heading right, then to its left; each has wandered 3 degrees
    // in every end step since.
    EXPECT_LE(abs_num(angle_difference(pieces[0]->direction, 270)), 6);
    EXPECT_LE(abs_num(angle_difference(pieces[1]->direction, 90)), 3);

    trail& t = h.world.create<trail>(1000, 600, 0);
    const std::uint64_t id = t.id();
    auto piece = [&]() { return h.world.find<trail>(InstanceRef{id}); };
    h.step(2);
    EXPECT_EQ(piece()->image_alpha, 0);
    EXPECT_EQ(piece()->setvisible, 0);
    h.step();
    EXPECT_EQ(piece()->image_alpha, 0.47);
    EXPECT_EQ(piece()->image_xscale, 0.97);
    EXPECT_EQ(piece()->setvisible, 1);
    h.step(15);
    ASSERT_NE(piece(), nullptr);
    EXPECT_EQ(piece()->image_alpha, 0.02);
    EXPECT_EQ(piece()->image_yscale, 0.52);
    h.step();
    EXPECT_EQ(piece(), nullptr);
}

TEST_F(Trails, PauseFreezesAPieceAndItGoesOnAtItsOldSpeed) {
    trail& t = h.world.create<trail>(1000, 600, 0);
    const std::uint64_t id = t.id();
    auto piece = [&]() { return h.world.find<trail>(InstanceRef{id}); };
    h.step(7);
    ASSERT_EQ(piece()->speed, 1.4);
    const Num x = piece()->x, y = piece()->y, alpha = piece()->image_alpha, dir = piece()->direction;
    const Num timer = piece()->timer;

    run().pause = 1;
    h.step(100);
    ASSERT_NE(piece(), nullptr);
    EXPECT_EQ(piece()->speed, 0);
    EXPECT_EQ(piece()->savedspeed, 1.4);
    EXPECT_EQ(piece()->x, x);
    EXPECT_EQ(piece()->y, y);
    EXPECT_EQ(piece()->image_alpha, alpha);
    EXPECT_EQ(Num(piece()->direction), dir);
    EXPECT_EQ(piece()->timer, timer);

    run().pause = 0;
    h.step();
    EXPECT_EQ(piece()->justpaused, 0);
    // It moved at 1.4 this frame and gained 0.2 in the end step after the move.
    EXPECT_EQ(point_distance(x, y, piece()->x, piece()->y), 1.4);
    EXPECT_EQ(piece()->speed, 1.6);
    EXPECT_EQ(piece()->image_blend, hue_color(h.world.app.hue.raw()));
    h.step(10);  // 18 unpaused steps
    EXPECT_NE(piece(), nullptr);
    h.step();
    EXPECT_EQ(piece(), nullptr);
}

TEST_F(Trails, ColourCyclesThroughTheWheelAndStandsStillWhilePaused) {
    EXPECT_EQ(h.world.app.hue, 0);
    h.step();
    EXPECT_EQ(h.world.app.hue, -3);
    h.step(86);
    EXPECT_EQ(h.world.app.hue, 255);  // 87th unpaused step
    run().pause = 1;
    h.step(40);
    EXPECT_EQ(h.world.app.hue, 255);
    run().pause = 0;
    h.step(84);
    EXPECT_EQ(h.world.app.hue, 3);
    h.step();
    EXPECT_EQ(h.world.app.hue, 0);  // 172nd
    h.step();
    EXPECT_EQ(h.world.app.hue, 3);
}

TEST_F(Trails, AfterimageEveryThirdUnpausedFrameOfTheChainWindow) {
    run().chaintimer = 60;
    std::vector<int> made_on;
    for (int frame = 1; frame <= 12; ++frame) {
        run().pause = (frame >= 5 && frame <= 7) ? 1 : 0;
        const int before = h.world.count<ghostplayer>();
        h.step();
        if (h.world.count<ghostplayer>() > before) made_on.push_back(frame);
    }
    // Unpaused frames 1 2 3 4 8 9 10 11 12: the third, sixth and ninth of them.
    EXPECT_EQ(made_on, (std::vector<int>{3, 9, 12}));
    const ghostplayer* g = h.world.first<ghostplayer>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->sprite_index, ship().sprite_index);
    EXPECT_EQ(g->image_angle, ship().image_angle);
}

TEST_F(Trails, AfterimageFadesWithTheWindowFreezesWhilePausedAndGoesWhenItCloses) {
    run().chaintimer = 4;
    ghostplayer& g = h.world.create<ghostplayer>(1000, 600, ship());
    const std::uint64_t id = g.id();
    auto ghost = [&]() { return h.world.find<ghostplayer>(InstanceRef{id}); };
    EXPECT_EQ(g.image_alpha, 0.65);
    h.step();  // the controller's step comes first: the window reads 3
    EXPECT_EQ(ghost()->image_alpha, 0.65 - 1.0 / 3);
    run().pause = 1;
    h.step(10);
    EXPECT_EQ(ghost()->image_alpha, 0.65 - 1.0 / 3);
    EXPECT_EQ(run().chaintimer, 3);
    run().pause = 0;
    h.step(2);  // 2, then 1
    EXPECT_EQ(ghost()->image_alpha, 0.65 - 1.0 / 3 - 1.0 / 2 - 1);
    h.step();  // the window reads 0: kept as it is
    ASSERT_NE(ghost(), nullptr);
    h.step();
    EXPECT_EQ(ghost(), nullptr);
}

TEST_F(Trails, AfterimagesFadeFasterWithADeadShipAndEndWithItsCountdown) {
    run().chaintimer = 1000;
    ghostplayer& g = h.world.create<ghostplayer>(1000, 600, ship());
    const std::uint64_t id = g.id();
    auto ghost = [&]() { return h.world.find<ghostplayer>(InstanceRef{id}); };
    ship().died = 1;
    h.step();
    EXPECT_EQ(ghost()->image_alpha, 0.65 - 0.2 - 1.0 / 999);
    ship().dietimer = 0;
    h.step();
    EXPECT_EQ(ghost(), nullptr);
}

}  // namespace
}  // namespace quorvex::testing
