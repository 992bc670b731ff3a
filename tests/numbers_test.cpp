// Game numbers: the tolerance, rounding, text and angles.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "core/numbers.h"

namespace quorvex {
namespace {

TEST(Numbers, ComparisonsAllowTheTolerance) {
    EXPECT_TRUE(Num(3.000001) == 3);
    EXPECT_FALSE(Num(3.000001) > 3);
    EXPECT_TRUE(Num(3.000001) <= 3);
    EXPECT_FALSE(Num(2.999995) < 3);
    EXPECT_TRUE(Num(3.0001) > 3);
    EXPECT_TRUE(Num(2.9999) < 3);
}

TEST(Numbers, RoundingHalvesGoToEven) {
    const std::pair<double, double> cases[] = {{2.5, 2}, {3.5, 4}, {6.5, 6}, {-2.5, -2}, {3.75, 4}, {2.49, 2}};
    for (auto [in, out] : cases) EXPECT_EQ(round_even(in).raw(), out) << in;
    EXPECT_EQ(round_fixed(3.745, 2), 3.74);
    EXPECT_EQ(round_fixed(1.0 / 3.0, 2), 0.33);
}

TEST(Numbers, TextAndDelimit) {
    EXPECT_EQ(to_text(52.5), "52.50");
    EXPECT_EQ(to_text(7), "7");
    EXPECT_EQ(to_text(-0.0), "0");
    EXPECT_EQ(delimit(Num(1234567)), "1,234,567");
    EXPECT_EQ(delimit(Num(1000)), "1,000");
    EXPECT_EQ(delimit(Num(999)), "999");
    // Only the whole part is grouped.
    EXPECT_EQ(delimit(std::string("1234.50")), "1,234.50");
    EXPECT_EQ(delimit(Num(-1234)), "-1,234");
}

TEST(Numbers, AngleDifferenceIsSignedWithinHalfATurn) {
    const std::tuple<double, double, double> cases[] = {
        {10, 350, 20}, {350, 10, -20}, {180, 0, -180}, {0, 180, -180}, {90, 0, 90}, {720, 0, 0}};
    for (auto [a, b, d] : cases) EXPECT_EQ(angle_difference(a, b), d) << a << " " << b;
}

TEST(Numbers, AnglesWrapIntoOneTurnBitForBitAsFmodWould) {
    const double cases[] = {0, 359.999, 360, 361.5, 719.25, 720, 1000.1, -0.5, -360, -725.75, 1e-300, -1e-300};
    for (const double a : cases) {
        double want = std::fmod(a, 360.0);
        if (want < 0) want += 360.0;
        if (want >= 360.0) want -= 360.0;
        EXPECT_EQ(wrap_angle(a).raw(), want) << a;  // the raw bits, not within the tolerance
        EXPECT_TRUE(wrap_angle(a).raw() >= 0 && wrap_angle(a).raw() < 360) << a;
    }
}

TEST(Numbers, DirectionsAreCounterClockwiseWithYDown) {
    EXPECT_EQ(point_direction(0, 0, 1, 0), 0);
    EXPECT_EQ(point_direction(0, 0, 0, -1), 90);
    EXPECT_EQ(point_direction(0, 0, -1, 0), 180);
    EXPECT_EQ(point_direction(0, 0, 0, 1), 270);
    EXPECT_EQ(point_direction(0, 0, 1, 1), 315);
    EXPECT_EQ(point_distance(0, 0, 3, 4), 5);
}

// Every length the game measures must be the very bits the library's hypot gives: runs were
// recorded with those, and a length one bit off moves a pushed hazard a hair elsewhere.
TEST(Numbers, LengthsAreBitForBitTheLibrarysHypot) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<std::pair<double, double>> cases{
        {3, 4}, {0, 0}, {-0.0, 0}, {0, -7.5}, {1, 1}, {-1, 1}, {5, 5.000000001}, {1e-9, 1}, {1, 1e-17},
        {1e-17, 1}, {0x1p511, 1}, {0x1p512, 0x1p512}, {0x1p-459, 0x1p-459}, {0x1p-460, 3e-140},
        {1e-310, 5e-324}, {1.7976931348623157e308, 1}, {inf, 1}, {1, -inf}, {std::nan(""), 2}, {2, std::nan("")}};
    std::mt19937_64 rng(20240611);
    std::uniform_real_distribution<double> arena(-1500, 1500), near(-3, 3);
    for (int i = 0; i < 200000; ++i) {
        cases.emplace_back(arena(rng), arena(rng));
        cases.emplace_back(near(rng), near(rng));
        const double a = arena(rng);
        cases.emplace_back(a, a * (1 + near(rng) * 1e-12));  // nearly equal legs
        cases.emplace_back(std::bit_cast<double>(rng()), std::bit_cast<double>(rng()));
    }
    int wrong = 0;
    for (const auto& [x, y] : cases) {
        const double want = std::hypot(x, y), got = length_of(x, y);
        if (std::isnan(want) && std::isnan(got)) continue;
        if (std::bit_cast<std::uint64_t>(want) != std::bit_cast<std::uint64_t>(got) && ++wrong <= 5)
            ADD_FAILURE() << std::hexfloat << "length_of(" << x << ", " << y << ") = " << got << ", hypot " << want;
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace quorvex
