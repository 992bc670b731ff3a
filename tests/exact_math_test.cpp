// The angle functions the rules use must round exactly as a multiple-precision library does,
// on the inputs the game makes and on any bits at all: a replay checked on another machine
// has to meet the same numbers.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "core/exact_math.h"
#include "core/numbers.h"

namespace quorvex {
namespace {

// The correctly rounded value of f, worked out with room to spare and rounded once, so that
// a result below 2^-1022 is rounded to its place there and not twice.
class Mp {
public:
    Mp() {
        mpfr_inits2(300, a_, b_, r_, static_cast<mpfr_ptr>(nullptr));
    }
    ~Mp() { mpfr_clears(a_, b_, r_, static_cast<mpfr_ptr>(nullptr)); }
    Mp(const Mp&) = delete;
    Mp& operator=(const Mp&) = delete;

    double of(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), double x) {
        mpfr_set_d(a_, x, MPFR_RNDN);
        f(r_, a_, MPFR_RNDN);
        return mpfr_get_d(r_, MPFR_RNDN);
    }
    double atan2(double y, double x) {
        mpfr_set_d(a_, y, MPFR_RNDN);
        mpfr_set_d(b_, x, MPFR_RNDN);
        mpfr_atan2(r_, a_, b_, MPFR_RNDN);
        return mpfr_get_d(r_, MPFR_RNDN);
    }
    double hypot(double x, double y) {
        mpfr_set_d(a_, x, MPFR_RNDN);
        mpfr_set_d(b_, y, MPFR_RNDN);
        mpfr_hypot(r_, a_, b_, MPFR_RNDN);
        return mpfr_get_d(r_, MPFR_RNDN);
    }

private:
    mpfr_t a_, b_, r_;
};

bool same_bits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (std::isnan(a) && std::isnan(b));
}

std::string hex(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", v);
    return buf;
}

constexpr double deg = std::numbers::pi / 180.0;

// Inputs the way the rules make them, and any bits at all.
enum class Inputs { headings, turned_images, far_angles, bit_patterns, near_quarter_turns };
std::vector<double> inputs(Inputs kind, int n) {
    std::mt19937_64 g(static_cast<std::uint64_t>(kind) + 11);
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(n));
    std::uniform_real_distribution<double> heading(0, 360), turned(-1e6, 1e6), far(-1e300, 1e300);
    while (static_cast<int>(out.size()) < n) {
        switch (kind) {
        case Inputs::headings: out.push_back(heading(g) * deg); break;
        case Inputs::turned_images: out.push_back(turned(g) * deg); break;
        case Inputs::far_angles: out.push_back(far(g)); break;
        case Inputs::bit_patterns:
            if (const double v = std::bit_cast<double>(g()); std::isfinite(v)) out.push_back(v);
            break;
        case Inputs::near_quarter_turns: {
            // The doubles around k pi/2, where cutting off the quarter turns loses most.
            const double x = static_cast<double>(g() % 8000000 + 1) * (std::numbers::pi / 2);
            out.push_back(std::nextafter(x, 0.0));
            out.push_back(x);
            out.push_back(std::nextafter(x, 1e300));
            break;
        }
        }
    }
    return out;
}

struct Case {
    const char* name;
    Inputs kind;
    int n;
};

class ExactAngles : public ::testing::TestWithParam<Case> {};

TEST_P(ExactAngles, SineCosineAndTangentRoundAsTheExactValueDoes) {
    Mp mp;
    int wrong = 0;
    for (double x : inputs(GetParam().kind, GetParam().n)) {
        const std::pair<double, double> pairs[] = {{exact::sin(x), mp.of(mpfr_sin, x)},
                                                   {exact::cos(x), mp.of(mpfr_cos, x)},
                                                   {exact::tan(x), mp.of(mpfr_tan, x)}};
        for (const auto& [got, want] : pairs) {
            if (!same_bits(got, want) && ++wrong <= 5)
                ADD_FAILURE() << "at " << hex(x) << ": " << hex(got) << " where the exact value rounds to " << hex(want);
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_P(ExactAngles, ArcTangentRoundsAsTheExactValueDoes) {
    Mp mp;
    const std::vector<double> ys = inputs(GetParam().kind, GetParam().n);
    std::vector<double> xs = inputs(GetParam().kind, GetParam().n + 1);
    xs.erase(xs.begin());  // another draw, not the same numbers
    int wrong = 0;
    for (std::size_t k = 0; k < ys.size() && k < xs.size(); ++k) {
        // Headings stand in for coordinates here: differences of a few thousand pixels.
        const double y = ys[k] * 1000, x = xs[k] * 1000 - 3000;
        const double got = exact::atan2(y, x), want = mp.atan2(y, x);
        if (!same_bits(got, want) && ++wrong <= 5)
            ADD_FAILURE() << "at " << hex(y) << ", " << hex(x) << ": " << hex(got) << " where the exact value rounds to " << hex(want);
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Inputs, ExactAngles,
                         ::testing::Values(Case{"headings", Inputs::headings, 60000},
                                           Case{"turned_images", Inputs::turned_images, 30000},
                                           Case{"far_angles", Inputs::far_angles, 20000},
                                           Case{"bit_patterns", Inputs::bit_patterns, 40000},
                                           Case{"near_quarter_turns", Inputs::near_quarter_turns, 30000}),
                         [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

TEST(ExactAngles, EveryWholeAndHalfDegreeRoundsAsTheExactValueDoes) {
    // The motion's table of whole headings and the arc tangent's half-degree boundaries.
    Mp mp;
    for (int k = -720; k <= 720; ++k) {
        for (const double d : {k * deg, (k + 0.5) * deg}) {
            EXPECT_TRUE(same_bits(exact::sin(d), mp.of(mpfr_sin, d))) << k;
            EXPECT_TRUE(same_bits(exact::cos(d), mp.of(mpfr_cos, d))) << k;
            EXPECT_TRUE(same_bits(exact::tan(d), mp.of(mpfr_tan, d))) << k;
        }
    }
}

TEST(ExactAngles, EdgesGiveWhatIeeeArithmeticPrescribes) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const double edges[] = {0.0, -0.0, inf, -inf, nan, 5e-324, -5e-324, 1e-310, 1.0, -1.0, 1e308, -1e308};
    Mp mp;
    for (double a : edges) {
        // The sign of a zero is kept; not a number in, not a number out.
        EXPECT_TRUE(same_bits(exact::sin(a), std::isinf(a) ? nan : mp.of(mpfr_sin, a))) << hex(a);
        EXPECT_TRUE(same_bits(exact::tan(a), std::isinf(a) ? nan : mp.of(mpfr_tan, a))) << hex(a);
        for (double b : edges) {
            // Zeros, infinities and not-a-numbers as the C standard's annex on IEEE numbers
            // has them, which the multiple-precision library follows too.
            EXPECT_TRUE(same_bits(exact::atan2(a, b), mp.atan2(a, b))) << hex(a) << ", " << hex(b);
        }
    }
}

TEST(ExactAngles, LengthsFarOutsideTheArenaRoundAsTheExactValueDoes) {
    // length_of's own way covers legs of 2^-459 to 2^511 within 2^54 of each other, where it
    // is pinned to the saved runs' lengths; beyond, it rounds the exact length.
    Mp mp;
    std::mt19937_64 g(5);
    int far = 0, wrong = 0;
    for (int k = 0; k < 200000; ++k) {
        const double x = std::bit_cast<double>(g()), y = std::bit_cast<double>(g());
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        const double big = std::max(std::fabs(x), std::fabs(y)), small = std::min(std::fabs(x), std::fabs(y));
        if (big <= 0x1p511 && small >= 0x1p-459 && big * 0x1p-54 < small) continue;
        ++far;
        if (!same_bits(length_of(x, y), mp.hypot(x, y)) && ++wrong <= 5)
            ADD_FAILURE() << hex(x) << ", " << hex(y) << ": " << hex(length_of(x, y)) << " for " << hex(mp.hypot(x, y));
    }
    EXPECT_GT(far, 100000);
    EXPECT_EQ(wrong, 0);
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(length_of(inf, std::numeric_limits<double>::quiet_NaN()), inf);
    EXPECT_TRUE(std::isnan(length_of(1.0, std::numeric_limits<double>::quiet_NaN())));
}

TEST(ExactAngles, PowersOfTenAreExactAsFarAsADoubleHoldsThem) {
    for (int n = -22; n <= 22; ++n) {
        // 10^n for n < 0 is one division of exact numbers, so rounded once.
        mpfr_t r;
        mpfr_init2(r, 300);
        mpfr_ui_pow_ui(r, 10, static_cast<unsigned long>(n < 0 ? -n : n), MPFR_RNDN);
        if (n < 0) mpfr_ui_div(r, 1, r, MPFR_RNDN);
        EXPECT_EQ(exact::pow10(n), mpfr_get_d(r, MPFR_RNDN)) << n;
        mpfr_clear(r);
    }
}

}  // namespace
}  // namespace quorvex
