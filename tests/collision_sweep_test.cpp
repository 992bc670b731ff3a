// The collision phase case by case: which pairs meet, in which order, and what a handler
// that moves, removes or makes instances does to the queries after it.
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/collision.h"

#include "harness.h"

namespace quorvex::testing {
namespace {

const SpriteInfo box10{"box10", 1, 10, 10, 5, 5, Mask::box(-5, -5, 5, 5), {}};
const SpriteInfo ball10{"ball10", 1, 10, 10, 5, 5, Mask::circle(5), {}};

std::vector<std::string> hits;

// Something with a name and a shape; its collision handler writes the meeting down and
// then does whatever the case asks of it.
class body : public Instance {
public:
    // Without an image it has no shape at all.
    body(std::string n, const SpriteInfo* shape) : name(std::move(n)) { sprite_index = shape; }
    void collision(Instance& other) override {
        hits.push_back(name + ">" + static_cast<body&>(other).name);
        if (on_hit) on_hit(*this, other);
    }
    std::string name;
    std::function<void(body&, Instance&)> on_hit;
};
class seeker final : public body {
public:
    using body::body;
};
class rock final : public body {
public:
    using body::body;
};
class gem final : public body {
public:
    using body::body;
};

struct Placed {
    enum class Kind { seeker, rock, gem } kind;
    const char* name;
    double x, y;
    const SpriteInfo* shape = &box10;
    // What the seeker looks for, in this order.
    std::vector<Placed::Kind> looks_for = {};
    std::function<void(body&, Instance&)> on_hit = {};
};

struct Case {
    const char* what;
    std::vector<Placed> placed;  // in creation order
    std::vector<std::string> hits;
};

using K = Placed::Kind;

void place(World& w, const Placed& p) {
    body* b = nullptr;
    switch (p.kind) {
        case K::seeker: b = &w.create<seeker>(p.x, p.y, p.name, p.shape); break;
        case K::rock: b = &w.create<rock>(p.x, p.y, p.name, p.shape); break;
        case K::gem: b = &w.create<gem>(p.x, p.y, p.name, p.shape); break;
    }
    b->image_speed = 0;
    b->on_hit = p.on_hit;
    for (const K k : p.looks_for) {
        if (k == K::seeker) b->collides_with<seeker>();
        if (k == K::rock) b->collides_with<rock>();
        if (k == K::gem) b->collides_with<gem>();
    }
}

TEST(CollisionSweep, MeetsEveryOverlappingPairOnceInCreationOrder) {
    const auto vanish = [](body&, Instance& o) { o.destroy(); };
    const auto leave = [](body& self, Instance&) { self.destroy(); };
    const std::vector<Case> cases{
        {"boxes 10 wide meet at 9 apart, not at 11",
         {{K::seeker, "s", 100, 100, &box10, {K::rock}}, {K::rock, "near", 109, 100}, {K::rock, "far", 211, 100},
          {K::rock, "apart", 111, 100}},
         {"s>near"}},
        {"a circle misses a box it only reaches diagonally",
         {{K::seeker, "s", 100, 100, &ball10, {K::rock}}, {K::rock, "corner", 109, 109}, {K::rock, "side", 109, 100}},
         {"s>side"}},
        {"in the order things were made, not left to right",
         {{K::seeker, "s", 100, 100, &box10, {K::rock}}, {K::rock, "right", 106, 100}, {K::rock, "left", 94, 100},
          {K::rock, "on", 100, 100}},
         {"s>right", "s>left", "s>on"}},
        {"each seeker looks in turn, and never meets itself",
         {{K::seeker, "a", 100, 100, &box10, {K::seeker}}, {K::seeker, "b", 105, 100, &box10, {K::seeker}}},
         {"a>b", "b>a"}},
        {"the kinds it looks for, in the order it asked",
         {{K::seeker, "s", 100, 100, &box10, {K::gem, K::rock}}, {K::rock, "r", 102, 100}, {K::gem, "g", 98, 100}},
         {"s>g", "s>r"}},
        {"no image, no shape, no meeting",
         {{K::seeker, "s", 100, 100, &box10, {K::rock}}, {K::rock, "ghost", 100, 100, nullptr}},
         {}},
        {"what one seeker removed, the next does not meet",
         {{K::seeker, "a", 100, 100, &box10, {K::rock}, vanish}, {K::seeker, "b", 104, 100, &box10, {K::rock}},
          {K::rock, "r", 102, 100}},
         {"a>r"}},
        {"a seeker that leaves stops looking",
         {{K::seeker, "s", 100, 100, &box10, {K::rock, K::gem}, leave}, {K::rock, "r1", 101, 100},
          {K::rock, "r2", 99, 100}, {K::gem, "g", 100, 100}},
         {"s>r1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.world.start(Screen::options);
        for (Instance* i : h.world.instances()) i->destroy();
        for (const Placed& p : c.placed) place(h.world, p);
        hits.clear();
        h.step();
        EXPECT_EQ(hits, c.hits);
    }
}

// A kind that promises to move only itself and what it met: the sweep trusts its shapes of
// everyone else, and still follows the two it handled.
class tidy final : public body {
public:
    static constexpr bool moves_only_what_it_meets = true;
    using body::body;
};
// One that promises to move only itself: what it met is not looked at again.
class loner final : public body {
public:
    static constexpr bool moves_only_itself = true;
    using body::body;
};

TEST(CollisionSweep, APromiseToMoveOnlyWhatItMeetsIsFollowedAndAnyOtherHandlerIsNotTrusted) {
    struct Run {
        const char* what;
        bool first_promises;
        std::function<void(body&, Instance&)> act;  // the first looker's handler
        std::vector<std::string> hits;
        double bystander_x = 600;  // far off
        bool only_itself = false;  // the first looker promises to move only itself
    };
    // "first" meets "met"; "later" looks last, at (300, 300); "bystander" stands far off, or
    // just touching "later".
    const std::vector<Run> runs{
        {"moving what it met away from the later looker", true,
         [](body&, Instance& o) { o.x = 900; }, {"first>met"}},
        {"moving what it met onto the later looker", true,
         [](body&, Instance& o) { o.x = 300; o.y = 300; }, {"first>met", "later>met"}},
        {"moving itself onto the later looker", true,
         [](body& self, Instance&) { self.x = 300; self.y = 300; }, {"first>met", "later>first"}},
        {"moving itself onto the later looker, promising to move only itself", true,
         [](body& self, Instance&) { self.x = 300; self.y = 300; }, {"first>met", "later>first"}, 600, true},
        {"removing itself, promising to move only itself", true,
         [](body& self, Instance&) {
             self.x = 300;
             self.y = 300;
             self.destroy();
         },
         {"first>met"}, 600, true},
        {"growing onto the later looker, promising to move only itself", true,
         [](body& self, Instance&) { self.image_xscale = 50; self.image_yscale = 50; }, {"first>met", "later>first"}, 600, true},
        {"the bystander left where it stands, just touching the later looker", true,
         [](body&, Instance&) {}, {"first>met", "later>bystander"}, 309},
        // Its box as the phase began still reaches the later looker; its shape no longer does.
        {"a kind with no promise moving the bystander off the later looker", false,
         [](body& self, Instance&) {
             for (Instance* i : self.world().instances())
                 if (static_cast<body*>(i)->name == "bystander") i->x = 311;
         },
         {"first>met"}, 309},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.what);
        Harness h;
        h.world.start(Screen::options);
        for (Instance* i : h.world.instances()) i->destroy();
        body& first = r.only_itself      ? static_cast<body&>(h.world.create<loner>(100, 100, "first", &box10))
                      : r.first_promises ? static_cast<body&>(h.world.create<tidy>(100, 100, "first", &box10))
                                         : static_cast<body&>(h.world.create<seeker>(100, 100, "first", &box10));
        first.collides_with<gem>();
        first.on_hit = r.act;
        h.world.create<gem>(102, 100, "met", &box10);
        h.world.create<gem>(r.bystander_x, 300, "bystander", &box10);
        body& later = h.world.create<tidy>(300, 300, "later", &box10);
        later.collides_with<gem>();
        later.collides_with<tidy>();
        later.collides_with<loner>();
        for (Instance* i : h.world.instances()) i->image_speed = 0;
        hits.clear();
        h.world.frame({});
        EXPECT_EQ(hits, r.hits);
    }
}

TEST(CollisionSweep, WhatAHandlerMakesMeetsNothingTillTheNextFrame) {
    // The seeker makes a gem on top of itself and of the later seeker at its first meeting.
    Harness h;
    h.world.start(Screen::options);
    for (Instance* i : h.world.instances()) i->destroy();
    bool made = false;
    place(h.world, {K::seeker, "maker", 100, 100, &box10, {K::rock, K::gem}, [&made](body& self, Instance&) {
                        if (made) return;
                        made = true;
                        self.world().create<gem>(100, 100, "new", &box10).image_speed = 0;
                    }});
    place(h.world, {K::seeker, "later", 102, 100, &box10, {K::gem}});
    place(h.world, {K::rock, "r", 101, 100});
    hits.clear();
    h.step();
    EXPECT_EQ(hits, (std::vector<std::string>{"maker>r"}));
    hits.clear();
    h.step();
    EXPECT_EQ(hits, (std::vector<std::string>{"maker>r", "maker>new", "later>new"}));
}

// The same meetings, in the same order, as the plain rule worked out pair by pair: a crowd
// packed tight (or piled on one point) with a few strays far off, of mixed shapes and sizes, whose handlers push
// themselves away, shove, turn or grow the one they met, or remove either. The rule: each
// looker in creation order, with the shape it has as its turn begins, meets in the order it
// asked for them every kind's instances (alive when the phase began, other than itself)
// whose shapes, where they stand at that moment, overlap its own, in creation order; it
// stops once it is removed, and skips any removed before its meeting.
TEST(CollisionSweep, MeetsWhatThePlainRuleMeetsInACrowdThatMovesAsItMeets) {
    static const SpriteInfo wide{"wide", 1, 30, 8, 15, 4, Mask::box(-15, -4, 15, 4), {}};
    static const SpriteInfo wedge{"wedge", 1, 30, 30, 15, 15, Mask::polygon({{15, 0}, {-11, -11}, {-11, 11}}), {}};
    const SpriteInfo* const shapes[] = {&box10, &ball10, &wide, &wedge};
    const std::function<void(body&, Instance&)> acts[] = {
        [](body& self, Instance& other) {  // steps away from the other
            self.x += self.x >= other.x ? 3.0 : -3.0;
            self.y += self.y >= other.y ? 1.5 : -1.5;
        },
        [](body&, Instance& other) { other.x += 7; other.y -= 4; },  // shoves it along
        [](body&, Instance& other) { other.image_angle += 35; },      // turns it
        [](body& self, Instance&) { self.image_xscale *= 1.4; self.image_yscale *= 1.4; },
        [](body&, Instance& other) { other.destroy(); },
        [](body& self, Instance&) { self.destroy(); },
        [](body& self, Instance&) { self.x += 40; },  // leaps into another cell of the crowd
    };
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        std::uniform_real_distribution<double> near(300, 420), far(-4000, 6000), scale(0.5, 2.5), turn(0, 360);
        struct Made {
            Placed placed;
            double scale, angle;
        };
        std::vector<Made> scene;
        const int count = 30 + pick(50);
        // Now and then a pile on one point, where every one meets all the others.
        const bool pile = seed % 6 == 0;
        for (int k = 0; k < count; ++k) {
            const bool stray = pick(12) == 0;
            const double x = stray ? far(rng) : pile ? 360.0 : near(rng);
            const double y = stray ? far(rng) : pile ? 360.0 : near(rng);
            Placed p{pick(3) == 0 ? K::rock : K::seeker, "", x, y, shapes[pick(4)]};
            if (p.kind == K::seeker) {
                p.looks_for = pick(2) == 0 ? std::vector<K>{K::rock, K::seeker} : std::vector<K>{K::seeker, K::rock};
                p.on_hit = acts[pick(7)];
            }
            scene.push_back({p, pick(3) == 0 ? scale(rng) : 1.0, pick(2) == 0 ? turn(rng) : 0.0});
        }
        std::vector<std::string> names;
        for (int k = 0; k < count; ++k) names.push_back(std::to_string(k));
        // The same scene in two worlds: one runs its frame, the other is met by hand.
        std::vector<body*> made[2];
        Harness worlds[2];
        for (int w = 0; w < 2; ++w) {
            worlds[w].world.start(Screen::options);
            for (Instance* i : worlds[w].world.instances()) i->destroy();
            for (int k = 0; k < count; ++k) {
                Placed p = scene[static_cast<std::size_t>(k)].placed;
                p.name = names[static_cast<std::size_t>(k)].c_str();
                place(worlds[w].world, p);
            }
            for (Instance* i : worlds[w].world.instances()) {
                if (auto* b = dynamic_cast<body*>(i); b && i->alive()) made[w].push_back(b);
            }
            ASSERT_EQ(made[w].size(), static_cast<std::size_t>(count));
            for (int k = 0; k < count; ++k) {
                made[w][static_cast<std::size_t>(k)]->image_xscale = scene[static_cast<std::size_t>(k)].scale;
                made[w][static_cast<std::size_t>(k)]->image_yscale = scene[static_cast<std::size_t>(k)].scale;
                made[w][static_cast<std::size_t>(k)]->image_angle = scene[static_cast<std::size_t>(k)].angle;
            }
        }
        const auto kind_of_body = [](const body& b) {
            return dynamic_cast<const rock*>(&b) ? K::rock : K::seeker;
        };
        // A few frames: the sweep a frame starts from is the one the last frame left.
        std::size_t first_frame_meetings = 0;
        for (int frame = 0; frame < 3; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            hits.clear();
            worlds[0].step();
            const std::vector<std::string> swept = hits;

            hits.clear();
            for (std::size_t k = 0; k < made[1].size(); ++k) {
                body& self = *made[1][k];
                if (!self.alive()) continue;
                const Shape mine = world_shape(self);
                if (mine.kind == Shape::Kind::none) continue;
                for (const K kind : scene[k].placed.looks_for) {
                    std::vector<body*> met;
                    for (body* other : made[1]) {
                        if (other == &self || !other->alive() || kind_of_body(*other) != kind) continue;
                        if (overlaps(mine, world_shape(*other))) met.push_back(other);
                    }
                    for (body* other : met) {
                        if (!self.alive()) break;
                        if (other->alive()) self.collision(*other);
                    }
                    if (!self.alive()) break;
                }
            }
            EXPECT_EQ(swept, hits);
            if (frame == 0) first_frame_meetings = hits.size();
        }
        ASSERT_GT(first_frame_meetings, 0U) << "a crowd this tight always meets";
        // Who is left, and where: the frame has let go of what it removed.
        std::vector<std::string> left_by_frame, left_by_hand;
        for (Instance* i : worlds[0].world.instances()) {
            if (const auto* b = dynamic_cast<const body*>(i); b && i->alive())
                left_by_frame.push_back(b->name + "@" + std::to_string(b->x.raw()) + "," + std::to_string(b->y.raw()) +
                                        "x" + std::to_string(b->image_xscale.raw()) + "^" + std::to_string(b->image_angle.raw()));
        }
        for (const body* b : made[1]) {
            if (b->alive())
                left_by_hand.push_back(b->name + "@" + std::to_string(b->x.raw()) + "," + std::to_string(b->y.raw()) +
                                       "x" + std::to_string(b->image_xscale.raw()) + "^" + std::to_string(b->image_angle.raw()));
        }
        EXPECT_EQ(left_by_frame, left_by_hand);
    }
}

// The box a query trusts to rule an instance out before placing its shape must hold that
// shape however it is turned, stretched or flipped: a box one corner short would lose a
// meeting, and a pickup would not be pulled to the ship.
TEST(CollisionSweep, TheBoxSureToHoldAShapeHoldsItWhateverItsAngleAndScale) {
    static const SpriteInfo image{"image", 1, 30, 14, 4, 9, Mask{}, {}};
    static const SpriteInfo off_box{"off_box", 1, 10, 10, 0, 0, Mask::box(-2, 3, 17, 8), {}};
    static const SpriteInfo wedge{"wedge", 1, 30, 30, 15, 15, Mask::polygon({{15, 0}, {-11, -11}, {-11, 11}}), {}};
    static const SpriteInfo round{"round", 1, 10, 10, 5, 5, Mask::circle(6.5), {}};
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> place(-3000, 3000), turn(-720, 720), scale(-9, 9);
    Harness h;
    h.world.start(Screen::options);
    for (const SpriteInfo* mask : {&image, &off_box, &wedge, &round}) {
        SCOPED_TRACE(mask->name);
        body& b = h.world.create<rock>(0, 0, "b", mask);
        for (int i = 0; i < 4000; ++i) {
            b.x = place(rng);
            b.y = place(rng);
            b.image_angle = i % 4 == 0 ? 0.0 : turn(rng);
            b.image_xscale = i % 5 == 0 ? 1.0 : scale(rng);
            b.image_yscale = i % 3 == 0 ? b.image_xscale : Num(scale(rng));
            double l = 0, t = 0, r = 0, bottom = 0;
            ASSERT_TRUE(outer_box(b, l, t, r, bottom));
            const Shape s = world_shape(b);
            ASSERT_TRUE(s.left >= l && s.right <= r && s.top >= t && s.bottom <= bottom)
                << "at " << b.x << "," << b.y << " angle " << b.image_angle << " scale " << b.image_xscale << ","
                << b.image_yscale;
        }
        b.destroy();
    }
    body& none = h.world.create<rock>(0, 0, "none", nullptr);
    double l = 0, t = 0, r = 0, bottom = 0;
    EXPECT_FALSE(outer_box(none, l, t, r, bottom)) << "no image, no shape";
}

}  // namespace
}  // namespace quorvex::testing
