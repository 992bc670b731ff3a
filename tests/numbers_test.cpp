// Game numbers: the tolerance, rounding, text and angles.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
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

// The rounding every hazard and pickup does must be the library's nearbyint to the bit: the
// saved runs were played with it. Halves, signed zeros, the edge of 2^52 and the not finite.
TEST(Numbers, RoundingIsBitForBitTheLibrarysNearbyint) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> cases{0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 0.49999999999999994, -0.49999999999999994,
                              0x1p52, -0x1p52, 0x1p52 - 0.5, -(0x1p52 - 0.5), 0x1p52 - 1.5, 0x1p53 + 2,
                              4503599627370495.5, 1e300, -1e300, 5e-324, -5e-324, inf, -inf, std::nan("")};
    std::mt19937_64 rng(20251224);
    std::uniform_real_distribution<double> arena(-3000, 3000);
    std::uniform_int_distribution<int> whole(-4000, 4000);
    for (int i = 0; i < 200000; ++i) {
        cases.push_back(arena(rng));
        cases.push_back(whole(rng) + 0.5);
        cases.push_back(std::nextafter(whole(rng) + 0.5, whole(rng) < 0 ? -inf : inf));
        cases.push_back(std::bit_cast<double>(rng()));
    }
    int wrong = 0;
    for (const double v : cases) {
        const double want = std::nearbyint(v), got = round_even(v).raw();
        if (std::isnan(want) && std::isnan(got)) continue;
        if (std::bit_cast<std::uint64_t>(want) != std::bit_cast<std::uint64_t>(got) && ++wrong <= 5)
            ADD_FAILURE() << std::hexfloat << "round_even(" << v << ") = " << got << ", nearbyint " << want;
    }
    EXPECT_EQ(wrong, 0);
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
// Within the legs the arena's numbers make (2^-459 to 2^511, within 2^54 of each other) the
// saved runs were played with glibc's lengths; beyond, lengths round exactly (exact_math_test).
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
        const double big = std::max(std::fabs(x), std::fabs(y)), small = std::min(std::fabs(x), std::fabs(y));
        const bool pinned = big <= 0x1p511 && small >= 0x1p-459 && big * 0x1p-54 < small;
        if (!pinned && !std::isinf(want)) continue;
        if (std::bit_cast<std::uint64_t>(want) != std::bit_cast<std::uint64_t>(got) && ++wrong <= 5)
            ADD_FAILURE() << std::hexfloat << "length_of(" << x << ", " << y << ") = " << got << ", hypot " << want;
    }
    EXPECT_EQ(wrong, 0);
}

// A hazard's heading is rounded to whole degrees the moment it is taken; the shortcut must
// give the very bits of rounding the exact angle, most of all where the angle lies a hair
// from a half degree, on an axis, or just below the x axis (where 0 and 360 both occur).
TEST(Numbers, WholeDirectionsAreBitForBitTheRoundedAngle) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x1, y1, x2, y2;
    };
    std::vector<Case> cases{{0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}, {0, 0, 0, -1},
                            {0, -0.0, 1, 0}, {0, 0, 1, -0.0}, {-0.0, 0, 0, 5}, {0, 0, 1, 1e-300},
                            {0, 0, 1, -1e-300}, {0, 0, 1, -1e-15}, {0, 0, 1, -1e-9}, {0, 0, -1, 1e-12},
                            {0, 0, -1, -1e-12}, {0, 0, 1, 1}, {0, 0, -1, 1}, {0, 0, 1e200, 1},
                            {0, 0, 1, 1e-200}, {0, 0, inf, 1}, {0, 0, 1, std::nan("")}, {5, 5, 5, 5}};
    std::mt19937_64 rng(20251223);
    std::uniform_real_distribution<double> arena(-100, 2200), wide(-1e6, 1e6), unit(0, 1);
    std::uniform_int_distribution<int> ulps(-40, 40);
    for (int i = 0; i < 300000; ++i) {
        cases.push_back({arena(rng), arena(rng), arena(rng), arena(rng)});
        cases.push_back({0, 0, wide(rng), wide(rng)});
        // On a half-degree boundary, give or take a few bits, at any length and quadrant.
        const double half = (std::floor(unit(rng) * 720) + 0.5) * std::numbers::pi / 180;
        const double r = std::ldexp(1 + unit(rng), static_cast<int>(unit(rng) * 24) - 6);
        double x2 = 700 + r * std::cos(half), y2 = 500 - r * std::sin(half);
        for (int n = ulps(rng); n != 0; n += n > 0 ? -1 : 1) x2 = std::nextafter(x2, n > 0 ? inf : -inf);
        cases.push_back({700, 500, x2, y2});
        // A whole degree exactly on the grid of the arena's pixels, and near the x axis.
        cases.push_back({std::round(arena(rng)), 400, std::round(arena(rng)), 400 + ulps(rng) * 1e-13});
    }
    int wrong = 0;
    for (const Case& c : cases) {
        const Num want = round_even(point_direction(c.x1, c.y1, c.x2, c.y2));
        const Num got = whole_direction(c.x1, c.y1, c.x2, c.y2);
        if (std::bit_cast<std::uint64_t>(want.raw()) != std::bit_cast<std::uint64_t>(got.raw()) && ++wrong <= 5)
            ADD_FAILURE() << std::hexfloat << "whole_direction(" << c.x1 << ", " << c.y1 << ", " << c.x2 << ", "
                          << c.y2 << ") = " << got.raw() << ", rounded angle " << want.raw();
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace quorvex
