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
