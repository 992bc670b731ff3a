// The frame model: phase order, creation and removal within a frame, screen changes,
// collisions, paths, alarms and animation.
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace quorvex::testing {
namespace {

std::vector<std::string> journal;

const SpriteInfo square{"square", 4, 10, 10, 5, 5, Mask::box(-5, -5, 5, 5), {}};
const SpriteInfo dot{"dot", 1, 4, 4, 2, 2, Mask::circle(2), {}};

// Writes every handler it runs into the journal.
class probe : public Instance {
public:
    explicit probe(std::string n = "p") : name(std::move(n)) {}
    void create() override { note("create"); sprite_index = &square; image_speed = 0; pointer_events = true; }
    void begin_step() override { note("begin"); }
    void alarm(int n) override { note("alarm" + std::to_string(n)); }
    void no_key() override { note("nokey"); }
    void key_pressed(Key) override { note("keydown"); }
    void key_released(Key) override { note("keyup"); }
    void mouse_pressed_on() override { note("pressed-on"); }
    void mouse_released_on() override { note("released-on"); }
    void mouse_leave() override { note("leave"); }
    void mouse_held() override { note("held"); }
    void mouse_pressed() override { note("pressed"); }
    void step() override {
        note("step");
        if (on_step) on_step(*this);
    }
    void collision(Instance& other) override { note("hit " + static_cast<probe&>(other).name); }
    void end_step() override { note("end"); }
    void animation_end() override { note("animend"); }
    void before_draw() override { note("before-draw"); }
    // The journal is the test's, not the game's: a draw may write it.
    void draw(Canvas&) const override { note("draw"); }

    void note(const std::string& what) const { journal.push_back(name + ":" + what); }
    std::string name;
    std::function<void(probe&)> on_step;
};

class target : public probe {
public:
    using probe::probe;
};

ScreenTable probe_screens() {
    ScreenTable t;
    for (auto& d : t) d = ScreenDef{800, 600, 400, 300, {}};
    t[static_cast<std::size_t>(Screen::menu)].populate = [](World& w) { w.create<probe>(0, 0, "a"); };
    t[static_cast<std::size_t>(Screen::stats)].populate = [](World& w) {
        w.create<probe>(0, 0, "s1");
        w.create<probe>(0, 0, "s2");
    };
    return t;
}

class WorldTest : public ::testing::Test {
protected:
    WorldTest() : h(PlatformKind::linux, probe_screens()) { journal.clear(); }
    Harness h;
    World& w = h.world;
};

TEST_F(WorldTest, PhasesRunInTheGamesOrderAcrossInstances) {
    w.start(Screen::menu);
    w.first<probe>()->alarms[2] = 1;
    w.create<probe>(100, 100, "b");
    journal.clear();

    Frame f;
    f.press(Key::w);
    f.touch_down().pointer(0, 0);
    w.view = ViewRect{0, 0, 400, 300};
    h.step(f);
    // "a" stands under the pointer, "b" does not; no-key does not run with W held.
    const std::vector<std::string> want{
        "a:begin", "b:begin", "a:alarm2", "a:keydown", "b:keydown", "a:pressed-on", "a:held",
        "b:held",  "a:pressed", "b:pressed", "a:step", "b:step", "a:end", "b:end",
        "a:before-draw", "b:before-draw", "a:draw", "b:draw"};
    EXPECT_EQ(journal, want);
}

TEST_F(WorldTest, DrawingGoesBackToFrontAndInCreationOrderWithinADepth) {
    w.start(Screen::options);
    const std::pair<const char*, int> made[] = {{"a", 0}, {"b", 10}, {"c", -5}, {"d", 10}, {"e", 0}, {"f", 3}};
    for (const auto& [name, depth] : made) w.create<probe>(0, 0, name).depth = depth;
    w.create<probe>(0, 0, "hidden").visible = false;
    journal.clear();
    h.step();
    std::vector<std::string> drawn;
    for (const auto& j : journal)
        if (j.find(":draw") != std::string::npos) drawn.push_back(j.substr(0, j.find(':')));
    EXPECT_EQ(drawn, (std::vector<std::string>{"b", "d", "f", "a", "e", "c"}));
}

// A kind that takes its handlers from the class it is made from, and one with none at all.
class heir final : public probe {
public:
    using probe::probe;
};
class plain final : public Instance {};

TEST_F(WorldTest, HandlersTakenFromABaseKindRunAndAPlainKindStillDrawsItsImage) {
    w.start(Screen::options);
    w.create<heir>(0, 0, "heir").alarms[0] = 1;
    w.create<plain>(40, 50).sprite_index = &square;
    journal.clear();
    Frame f;
    f.press(Key::w);
    h.step(f);
    EXPECT_EQ(journal, (std::vector<std::string>{"heir:begin", "heir:alarm0", "heir:keydown", "heir:step",
                                                 "heir:end", "heir:before-draw", "heir:draw"}));
    ASSERT_EQ(h.canvas.calls.size(), 1u);
    EXPECT_EQ(h.canvas.calls[0].name, "square");
    EXPECT_EQ(h.canvas.calls[0].x, 40);
}

// A canvas that keeps nothing spares the instances that only show their image; a draw
// handler of a kind's own still takes its turn, back to front, as on screen.
TEST_F(WorldTest, OnACanvasThatKeepsNothingEveryDrawHandlerOfItsOwnStillRunsInOrder) {
    w.start(Screen::options);
    h.canvas.recording = false;
    w.create<plain>(0, 0).sprite_index = &square;
    w.create<probe>(0, 0, "front").depth = -1;
    w.create<plain>(0, 0).sprite_index = &square;
    w.create<probe>(0, 0, "back").depth = 9;
    journal.clear();
    h.step();
    std::vector<std::string> drawn;
    for (const auto& j : journal)
        if (j.find(":draw") != std::string::npos) drawn.push_back(j);
    EXPECT_EQ(drawn, (std::vector<std::string>{"back:draw", "front:draw"}));
    EXPECT_TRUE(h.canvas.calls.empty());
}

// The turn before the picture belongs to the step: it runs in every step, drawn or not, over
// the visible instances in the order the picture would draw them, that order fixed when it
// starts. A step draws nothing by itself.
TEST_F(WorldTest, TheTurnBeforeThePictureRunsEveryStepInDrawOrderWithoutDrawing) {
    w.start(Screen::options);
    const std::pair<const char*, int> made[] = {{"a", 0}, {"b", 10}, {"c", -5}, {"d", 10}};
    for (const auto& [name, depth] : made) w.create<probe>(0, 0, name).depth = depth;
    w.create<probe>(0, 0, "hidden").visible = false;
    journal.clear();
    for (int k = 0; k < 3; ++k) w.frame({});
    std::vector<std::string> turns;
    for (const auto& j : journal) {
        EXPECT_EQ(j.find(":draw"), std::string::npos) << j;
        if (j.find(":before-draw") != std::string::npos) turns.push_back(j.substr(0, j.find(':')));
    }
    const std::vector<std::string> once{"b", "d", "a", "c"};
    std::vector<std::string> thrice;
    for (int k = 0; k < 3; ++k) thrice.insert(thrice.end(), once.begin(), once.end());
    EXPECT_EQ(turns, thrice);
}

// Whoever takes the turn first may hide, move back, remove or make others: the turn's list
// stands as it was when the phase began, and what is made in it waits for the next step.
class reorderer final : public probe {
public:
    using probe::probe;
    void before_draw() override {
        probe::before_draw();
        for (Instance* i : world().instances()) {
            auto* p = static_cast<probe*>(i);
            if (p->name == "hidden-now") p->visible = false;
            if (p->name == "sent-back") p->depth = 100;
            if (p->name == "removed") p->destroy();
        }
        if (world().frame_number() == 1) world().create<probe>(0, 0, "made");
    }
};

TEST_F(WorldTest, TheTurnBeforeThePictureKeepsTheOrderItStartedWith) {
    w.start(Screen::options);
    w.create<probe>(0, 0, "hidden-now");
    w.create<reorderer>(0, 0, "first").depth = 5;
    w.create<probe>(0, 0, "sent-back");
    w.create<probe>(0, 0, "removed");
    journal.clear();
    w.frame({});
    std::vector<std::string> turns;
    for (const auto& j : journal)
        if (j.find(":before-draw") != std::string::npos) turns.push_back(j.substr(0, j.find(':')));
    EXPECT_EQ(turns, (std::vector<std::string>{"first", "hidden-now", "sent-back"}));
    journal.clear();
    w.frame({});
    turns.clear();
    for (const auto& j : journal)
        if (j.find(":before-draw") != std::string::npos) turns.push_back(j.substr(0, j.find(':')));
    EXPECT_EQ(turns, (std::vector<std::string>{"sent-back", "first", "made"}));
}

// A picture between two steps: what moved is drawn part of the way from where the step
// before the last left it, and the game's own values are the same after it, to the bit.
TEST_F(WorldTest, APictureBetweenTwoStepsDrawsPositionsAnglesAndTheViewPartOfTheWay) {
    w.start(Screen::options);
    auto& mover = w.create<plain>(100, 100);
    mover.sprite_index = &square;
    mover.image_speed = 0;
    mover.speed = 4;
    mover.direction = 0;
    mover.image_angle = 358;
    auto& jumper = w.create<plain>(100, 200);
    jumper.sprite_index = &dot;
    w.frame({});  // 100 to 104
    w.draw(0.25);
    ASSERT_EQ(h.canvas.calls.size(), 2u);
    EXPECT_EQ(h.canvas.calls[0].x, 101);
    w.frame({});            // 104 to 108; and, as if the step had done it:
    mover.image_angle = 2;  // it turned 4 degrees the short way
    w.view.x += 8;          // the view followed
    jumper.x = 500;         // the other jumped, as a wrap does
    const auto game_x = mover.x.raw(), view_x = w.view.x;
    w.draw(0.25);
    ASSERT_EQ(h.canvas.calls.size(), 2u);
    EXPECT_DOUBLE_EQ(h.canvas.calls[0].x, 105);
    EXPECT_DOUBLE_EQ(h.canvas.calls[0].angle, -1);    // 358 a quarter of the way to 362
    EXPECT_DOUBLE_EQ(h.canvas.calls[1].x, 500);       // drawn where it landed
    EXPECT_DOUBLE_EQ(h.canvas.view.x, 2);             // a quarter of its 8 pixels
    EXPECT_EQ(std::bit_cast<std::uint64_t>(mover.x.raw()), std::bit_cast<std::uint64_t>(game_x));
    EXPECT_EQ(mover.image_angle, 2);
    EXPECT_EQ(w.view.x, view_x);
    w.draw(1);
    EXPECT_DOUBLE_EQ(h.canvas.calls[0].x, 108);
    EXPECT_DOUBLE_EQ(h.canvas.view.x, 8);
}

TEST_F(WorldTest, MadePausedOrJustEnteredThePictureShowsThingsAsTheyStand) {
    w.start(Screen::options);
    auto& mover = w.create<plain>(100, 100);
    mover.sprite_index = &square;
    mover.image_speed = 0;
    mover.speed = 4;
    w.frame({});
    w.frame({});
    w.draw(0.5);
    EXPECT_DOUBLE_EQ(h.canvas.calls[0].x, 106);  // 104 to 108
    // Made in the last step.
    w.create<plain>(40, 40).sprite_index = &dot;
    w.draw(0.5);
    ASSERT_EQ(h.canvas.calls.size(), 2u);
    EXPECT_DOUBLE_EQ(h.canvas.calls[1].x, 40);
    // Paused.
    w.run.pause = 1;
    w.draw(0.5);
    EXPECT_DOUBLE_EQ(h.canvas.calls[0].x, 108);
    w.run.pause = 0;
    // A view that jumped farther than a step of play could take it.
    w.view.x += World::view_reach + 1;
    w.draw(0.5);
    EXPECT_DOUBLE_EQ(h.canvas.view.x, w.view.x);
    // A screen change: everything as the new screen stands.
    mover.persistent = true;
    w.goto_screen(Screen::stats);
    w.frame({});
    w.draw(0.5);
    EXPECT_DOUBLE_EQ(h.canvas.calls[0].x, mover.x.raw());
}

TEST_F(WorldTest, NoKeyRunsOnlyInFramesWithoutAnyKeyHeld) {
    w.start(Screen::menu);
    journal.clear();
    h.step();
    Frame other;
    other.hold({Key::other});
    h.step(other);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:nokey"), 1);
}

TEST_F(WorldTest, CreatedInstanceJoinsTheRemainingPhasesOfTheFrame) {
    w.start(Screen::menu);
    w.first<probe>()->on_step = [](probe& self) {
        self.on_step = nullptr;
        self.world().create<probe>(0, 0, "new");
    };
    journal.clear();
    h.step();
    // "new" joins from the end step on, after "a", which was created first.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:begin", "a:nokey", "a:step", "new:create",
                                                 "a:end", "new:end", "a:before-draw", "new:before-draw",
                                                 "a:draw", "new:draw"}));
}

TEST_F(WorldTest, RemovedInstanceFinishesItsHandlerAndIsGoneForEveryQuery) {
    w.start(Screen::menu);
    probe* a = w.first<probe>();
    a->on_step = [](probe& self) {
        self.destroy();
        self.note("after-destroy");
        EXPECT_EQ(self.world().first<probe>(), nullptr);
        EXPECT_EQ(self.world().count<probe>(), 0);
    };
    const InstanceRef ref = a->ref();
    journal.clear();
    h.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:begin", "a:nokey", "a:step", "a:after-destroy"}));
    EXPECT_EQ(w.find<probe>(ref), nullptr);
}

TEST_F(WorldTest, ScreenChangeWaitsForTheEndOfTheFrameAndTheLastRequestWins) {
    w.start(Screen::menu);
    probe& keeper = w.create<probe>(0, 0, "keeper");
    keeper.persistent = true;
    w.first<probe>()->on_step = [](probe& self) {
        self.world().goto_screen(Screen::options);
        self.world().goto_screen(Screen::stats);
    };
    journal.clear();
    h.step();
    EXPECT_EQ(w.screen(), Screen::stats);
    // The whole step ran on the old screen, then the new one was populated in order; the
    // picture after the step is the new screen as it was entered.
    const auto entered = std::find(journal.begin(), journal.end(), "s1:create");
    ASSERT_NE(entered, journal.end());
    EXPECT_NE(std::find(journal.begin(), entered, "a:before-draw"), entered);
    EXPECT_EQ(std::vector<std::string>(entered, journal.end()),
              (std::vector<std::string>{"s1:create", "s2:create", "keeper:draw", "s1:draw", "s2:draw"}));
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "a:draw"), journal.end());
    std::vector<std::string> names;
    for (Instance* i : w.instances()) names.push_back(static_cast<probe*>(i)->name);
    EXPECT_EQ(names, (std::vector<std::string>{"keeper", "s1", "s2"}));
    EXPECT_EQ(w.view.w, 400);
}

TEST_F(WorldTest, CollisionHandlerRunsOncePerOverlappingPairInCreationOrder) {
    w.start(Screen::options);
    auto& hunter = w.create<probe>(100, 100, "hunter");
    hunter.collides_with<target>();
    w.create<target>(300, 300, "far");
    w.create<target>(108, 100, "t1");  // boxes 10 wide: 8 apart overlaps
    w.create<target>(95, 95, "t2");
    w.create<target>(111, 100, "t3");  // 11 apart: no overlap
    journal.clear();
    h.step();
    std::vector<std::string> hits;
    for (const auto& j : journal)
        if (j.find(":hit") != std::string::npos) hits.push_back(j);
    EXPECT_EQ(hits, (std::vector<std::string>{"hunter:hit t1", "hunter:hit t2"}));
}

// A pusher that moves what it touches, as hazards push one another apart.
class pusher final : public probe {
public:
    using probe::probe;
    void collision(Instance& other) override {
        probe::collision(other);
        other.x = 125;
    }
};

TEST_F(WorldTest, LaterCollisionTestsSeeWhereAnEarlierHandlerMovedAnInstance) {
    w.start(Screen::options);
    auto& first = w.create<pusher>(100, 100, "first");
    first.collides_with<target>();
    auto& second = w.create<probe>(131, 100, "second");
    second.collides_with<target>();
    auto& third = w.create<probe>(106, 100, "third");
    third.collides_with<target>();
    w.create<target>(108, 100, "t");
    w.create<target>(500, 500, "wide").image_xscale = 6;  // every slice reaches far
    journal.clear();
    h.step();
    std::vector<std::string> hits;
    for (const auto& j : journal)
        if (j.find(":hit") != std::string::npos) hits.push_back(j);
    // "t" was pushed out of "third"'s reach and into "second"'s before either looked.
    EXPECT_EQ(hits, (std::vector<std::string>{"first:hit t", "second:hit t"}));
}

// A handler that moves, stretches or removes the instance it met, far from where the
// frame's sweep first saw it.
class reshaper final : public probe {
public:
    using probe::probe;
    std::function<void(Instance&)> change;
    void collision(Instance& other) override {
        probe::collision(other);
        change(other);
    }
};

TEST_F(WorldTest, LaterQueriesFindWhatAHandlerMovedOrResizedHoweverFar) {
    struct Case {
        const char* what;
        std::function<void(Instance&)> change;
        std::vector<std::string> hits;
    };
    const std::vector<Case> cases{
        // Out of "near"'s reach and into "far"'s, before either of them looked.
        {"pushed across the arena", [](Instance& o) { o.x = 400; }, {"first:hit t", "far:hit t"}},
        {"stretched to reach", [](Instance& o) { o.image_xscale = 64; }, {"first:hit t", "near:hit t", "far:hit t"}},
        {"turned out of reach", [](Instance& o) { o.image_angle = 45; o.x = 1000; }, {"first:hit t"}},
        {"removed", [](Instance& o) { o.destroy(); }, {"first:hit t"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.start(Screen::options);
        auto& first = w.create<reshaper>(100, 100, "first");
        first.change = c.change;
        first.collides_with<target>();
        w.create<probe>(112, 100, "near").collides_with<target>();  // reaches t where it stood
        w.create<probe>(404, 100, "far").collides_with<target>();
        w.create<target>(104, 100, "t");
        journal.clear();
        h.step();
        std::vector<std::string> hits;
        for (const auto& j : journal)
            if (j.find(":hit") != std::string::npos) hits.push_back(j);
        EXPECT_EQ(hits, c.hits);
    }
}

TEST_F(WorldTest, CollisionShapesFollowScaleAndAngle) {
    w.start(Screen::options);
    auto& a = w.create<probe>(100, 100, "a");
    a.mask_index = &dot;
    auto& bar = w.create<probe>(100, 100, "bar");
    bar.mask_index = &square;
    a.collides_with<probe>();
    // A box stretched to 60 wide reaches a dot 25 to its right ...
    bar.image_xscale = 6;
    a.x = 125;
    journal.clear();
    h.step();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "a:hit bar"), journal.end());
    // ... but not once it is stood on end.
    bar.image_angle = 90;
    journal.clear();
    h.step();
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "a:hit bar"), journal.end());
}

TEST_F(WorldTest, MotionAndPathsAndDirectionWrap) {
    w.start(Screen::options);
    auto& mover = w.create<probe>(0, 0, "m");
    mover.direction = 450;  // reads as 90: up the screen
    EXPECT_EQ(Num(mover.direction), 90);
    mover.direction = -90;
    EXPECT_EQ(Num(mover.direction), 270);
    mover.direction = 90;
    mover.speed = 5;
    h.step();
    EXPECT_EQ(mover.x, 0);
    EXPECT_EQ(mover.y, -5);

    static const Path square_path("square", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true);
    auto& follower = w.create<probe>(500, 500, "f");
    follower.path_start(square_path, 50);
    h.step(3);  // 150 of 400 pixels
    EXPECT_EQ(follower.x, 600);
    EXPECT_EQ(follower.y, 550);
    EXPECT_EQ(follower.path_position, 0.375);
    h.step(6);  // 450: round again, 50 along the first side
    EXPECT_EQ(follower.x, 550);
    EXPECT_EQ(follower.y, 500);
}

// A move is the heading's cosine and sine to the bit, whole degrees (which the motion keeps
// worked out) and the rest alike: a hair off and a saved run drifts from its recording.
TEST_F(WorldTest, EveryHeadingMovesByItsCosineAndSineToTheBit) {
    w.start(Screen::options);
    std::vector<double> headings;
    for (int d = 0; d < 360; ++d) headings.push_back(d);
    for (const double d : {-0.0, 0.5, 44.999999999, 90.25, 359.75, std::nextafter(360.0, 0.0), std::nextafter(1.0, 2.0)})
        headings.push_back(d);
    std::vector<std::pair<probe*, double>> movers;
    for (const double d : headings) {
        auto& m = w.create<probe>(300, 200, "m");
        m.direction = d;
        m.speed = 3.7;
        movers.emplace_back(&m, m.direction.raw());
    }
    h.step();
    int wrong = 0;
    for (const auto& [m, d] : movers) {
        // Through memory, so that the compiler cannot fold the expected value itself.
        volatile double heading = d;
        const double a = heading * std::numbers::pi / 180.0;
        const double want_x = 300 + 3.7 * std::cos(a), want_y = 200 - 3.7 * std::sin(a);
        if ((std::bit_cast<std::uint64_t>(m->x.raw()) != std::bit_cast<std::uint64_t>(want_x) ||
             std::bit_cast<std::uint64_t>(m->y.raw()) != std::bit_cast<std::uint64_t>(want_y)) &&
            ++wrong <= 5)
            ADD_FAILURE() << std::hexfloat << "heading " << d << ": at " << m->x.raw() << ", " << m->y.raw()
                          << ", want " << want_x << ", " << want_y;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(WorldTest, AnimationEndFiresWhenTheFrameWraps) {
    w.start(Screen::options);
    auto& a = w.create<probe>(0, 0, "a");
    a.image_speed = 1.5;  // four frames
    journal.clear();
    h.step(3);  // 1.5, 3.0, 4.5 -> 0.5
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:animend"), 1);
    EXPECT_EQ(a.image_index, 0.5);
}

TEST_F(WorldTest, PointerLeavingAnInstanceIsReported) {
    w.start(Screen::options);
    w.view = ViewRect{0, 0, 400, 300};
    w.create<probe>(50, 50, "b");
    journal.clear();
    Frame over;
    over.pointer(50, 50);
    h.step(over);
    Frame away;
    away.pointer(200, 200).touch_held();
    h.step(away);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "b:leave"), 1);
}

TEST_F(WorldTest, MotionAndCollisionsRunBetweenStepAndEndStep) {
    w.start(Screen::options);
    auto& mover = w.create<probe>(100, 100, "m");
    mover.direction = 0;
    mover.speed = 20;
    mover.collides_with<target>();
    mover.on_step = [](probe& self) { self.note("at " + std::to_string(self.x.whole())); };
    // 25 apart: the boxes (10 wide) meet only once the frame's motion has moved "m" by 20.
    w.create<target>(125, 100, "t");
    journal.clear();
    h.step();
    EXPECT_EQ(journal, (std::vector<std::string>{"m:begin", "t:begin", "m:nokey", "t:nokey", "m:step",
                                                 "m:at 100", "t:step", "m:hit t", "m:end", "t:end",
                                                 "m:before-draw", "t:before-draw", "m:draw", "t:draw"}));
    EXPECT_EQ(mover.x, 120);
}

// Sets off what it touches: the trigger is replaced by a blast (a `target`) where it stood.
class igniter final : public probe {
public:
    using probe::probe;
    void collision(Instance& other) override {
        probe::collision(other);
        world().create<target>(other.x, other.y, "blast");
        other.destroy();
    }
};
class trigger final : public probe {
public:
    using probe::probe;
};

TEST_F(WorldTest, InstanceMadeInTheCollisionPhaseIsMetFromTheNextFrameWhateverAskedFirst) {
    // Whether an older, unrelated instance asked for the blast's kind before the blast was
    // made must not decide whether a later one meets it in the same frame.
    for (const bool older_asks_first : {true, false}) {
        SCOPED_TRACE(older_asks_first ? "an older instance asked first" : "nobody asked first");
        w.start(Screen::options);
        if (older_asks_first) w.create<probe>(700, 500, "watcher").collides_with<target>();
        auto& ship = w.create<igniter>(100, 100, "ship");
        ship.collides_with<trigger>();
        w.create<trigger>(104, 100, "bomb");
        w.create<probe>(108, 100, "hazard").collides_with<target>();
        journal.clear();
        h.step();
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "blast:create"), 1);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "hazard:hit blast"), 0)
            << "the blast was made in the collision phase: it joins the phases after it";
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "blast:end"), 1);
        journal.clear();
        h.step();
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "hazard:hit blast"), 1);
    }
}

// Kinds that no instance of the test has: asking for each grows the world's list of kinds.
template <int N>
class unseen final : public Instance {};
template <int... N>
int count_unseen(World& w, std::integer_sequence<int, N...>) {
    return (w.count<unseen<N>>() + ...);
}

TEST_F(WorldTest, EachSurvivesACallbackThatAsksForKindsNotSeenBefore) {
    w.start(Screen::options);
    for (const char* name : {"e1", "e2", "e3"}) w.create<target>(0, 0, name);
    std::vector<std::string> seen;
    w.each<target>([&](target& t) {
        seen.push_back(t.name);
        if (seen.size() == 1) {
            EXPECT_EQ(count_unseen(w, std::make_integer_sequence<int, 64>{}), 0);
            t.world().create<target>(0, 0, "made in the pass");
        }
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"e1", "e2", "e3"}));
}

// Settings of a layer above the World, which it holds by type without reading them.
struct upper_settings {
    std::string address;
};
struct other_settings {
    int n = 0;
};

TEST_F(WorldTest, WhatALayerAboveHandsOverIsFoundByItsTypeAlone) {
    EXPECT_EQ(w.attached<const upper_settings>(), nullptr) << "nothing handed over yet";
    const upper_settings first{"one"};
    const upper_settings second{"two"};
    other_settings other{7};
    w.attach(&first);
    w.attach(&other);
    ASSERT_EQ(w.attached<const upper_settings>(), &first);
    EXPECT_EQ(w.attached<const upper_settings>()->address, "one");
    EXPECT_EQ(w.attached<other_settings>(), &other);
    // Handed over read-only, it is not given back writable: another slot, empty.
    EXPECT_EQ(w.attached<upper_settings>(), nullptr);
    // A second handing over replaces the first; null takes it back; the others stay.
    w.attach(&second);
    EXPECT_EQ(w.attached<const upper_settings>(), &second);
    w.attach<const upper_settings>(nullptr);
    EXPECT_EQ(w.attached<const upper_settings>(), nullptr);
    EXPECT_EQ(w.attached<other_settings>(), &other);
    // Each World holds its own.
    Harness elsewhere(PlatformKind::linux, probe_screens());
    EXPECT_EQ(elsewhere.world.attached<other_settings>(), nullptr);
}

}  // namespace
}  // namespace quorvex::testing
