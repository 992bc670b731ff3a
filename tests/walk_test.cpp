// The spawn walk: its advance table, the point and the angle it selects.
#include <gtest/gtest.h>

#include <set>

#include "arena/walk.h"

namespace quorvex {
namespace {

// Every value the walk can step to from each start value, over many coin tosses.
std::set<double> successors(double from, bool x) {
    std::set<double> out;
    Random random;
    // A fixed seed makes the coin tosses, and so the set collected, the same on every run.
    random.seed(7);
    for (int i = 0; i < 200; ++i) {
        // A new state each time keeps this to single steps from the start value; the coordinate
        // not under test starts at 50.
        RunState run;
        run.stepx = x ? from : 50;
        run.stepy = x ? 50 : from;
        walk_advance(run, random);
        out.insert((x ? run.stepx : run.stepy).raw());
    }
    return out;
}

// A step is 3 up or 1 down, except that 1 goes to 2 instead of 0, values from 97 to 99 only go up
// by 1, and 100 starts again at 1.
TEST(Walk, StepxAdvanceTable) {
    const std::pair<double, std::set<double>> table[] = {
        {1, {2, 4}}, {2, {1, 5}}, {50, {49, 53}}, {94, {93, 97}}, {95, {94, 98}},
        {96, {95, 99}}, {97, {98}}, {98, {99}}, {99, {100}}, {100, {1}}};
    for (const auto& [from, to] : table) EXPECT_EQ(successors(from, true), to) << from;
}

// Here a step is 1 or 5 up; 95 and 96 go up by 3 instead, and from 97 on the walk returns to 1.
TEST(Walk, StepyAdvanceTable) {
    const std::pair<double, std::set<double>> table[] = {
        {1, {2, 6}}, {50, {51, 55}}, {94, {95, 99}}, {95, {98}}, {96, {99}}, {97, {1}}, {98, {1}}, {99, {1}}};
    for (const auto& [from, to] : table) EXPECT_EQ(successors(from, false), to) << from;
}

TEST(Walk, NeverLeavesItsRangeAndAlternatesParity) {
    RunState run;
    Random random;
    random.seed(99);
    for (int i = 0; i < 20000; ++i) {
        const bool was_even = std::fmod(run.stepx.raw(), 2.0) == 0;
        walk_advance(run, random);
        ASSERT_TRUE(run.stepx >= 1 && run.stepx <= 100) << run.stepx.raw();
        ASSERT_TRUE(run.stepy >= 1 && run.stepy <= 99) << run.stepy.raw();
        // Only stepx changes between odd and even at every step; stepy can go from 97 to 1, both
        // odd.
        ASSERT_NE(was_even, std::fmod(run.stepx.raw(), 2.0) == 0);
    }
}

TEST(Walk, PointAndAngle) {
    RunState run;
    run.stepx = 40;
    run.stepy = 10;
    EXPECT_EQ(walk_point(run).x, 966.4);
    EXPECT_EQ(walk_point(run).y, 502.4);
    run.stepx = 41;
    EXPECT_EQ(walk_point(run).x, 745.6);
    EXPECT_EQ(walk_point(run).y, 621.44);
    run.stepx = 1;
    // Both ends fit 3.59 degrees per stepx: 100 * 3.59 = 359, just short of a full turn.
    EXPECT_EQ(walk_angle(run), 3.59);
    run.stepx = 100;
    EXPECT_EQ(walk_angle(run), 359);
}

}  // namespace
}  // namespace quorvex
