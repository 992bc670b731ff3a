// How the window presents the game: where pictures between the steps are drawn and at what
// rate, how the command line and the environment turn that off or set the rate, and the
// presents' own account.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/presentation.h"

namespace quorvex {
namespace {

// The rows fix an order of choice: turning it off beats everything, a rate from the display beats
// the one asked for, and a rate no faster than 30 falls back to one picture a step at 30.
TEST(Presentation, InterpolatesWhereverPresentsComeFasterThanTheSteps) {
    struct Case {
        const char* what;
        // In Hz; 0 stands for a display that gives no rate.
        int display;
        bool vsync;
        std::optional<int> asked;
        bool off;
        bool interpolate;
        double rate;
        // True where a timer spaces the presents. Vsync paces them only while interpolating at the
        // display's rate, so the 30 Hz and turned-off rows expect the timer although vsync is on.
        bool timed;
    };
    const Case cases[] = {
        {"a 144 Hz display with vsync", 144, true, std::nullopt, false, true, 144, false},
        {"a 60 Hz display without vsync: the timer paces", 60, false, std::nullopt, false, true, 60, true},
        {"a display that gives its rate wins over the one asked for", 60, true, 144, false, true, 60, false},
        {"no rate from the display: the one asked for, by the timer", 0, false, 144, false, true, 144, true},
        {"no rate at all: each step once", 0, false, std::nullopt, false, false, 30, true},
        {"a 30 Hz display: each step once", 30, true, std::nullopt, false, false, 30, true},
        {"asked for 24 a second: no slower than the steps", 0, false, 24, false, false, 30, true},
        {"turned off", 144, true, std::nullopt, true, false, 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Presentation p = Presentation::choose(c.display, c.vsync, c.asked, c.off);
        EXPECT_EQ(p.interpolate, c.interpolate);
        EXPECT_DOUBLE_EQ(p.rate, c.rate);
        EXPECT_EQ(p.timed, c.timed);
    }
}

// The vector owns the array the span points into, and it lives until the parse returns.
ParsedCommandLine parsed(std::vector<std::string_view> args) {
    return parse_command_line(std::span<const std::string_view>(args));
}

TEST(Presentation, TheCommandLineTurnsInterpolationOffAndSetsThePresentRate) {
    EXPECT_TRUE(parsed({"--no-interpolation"}).options.no_interpolation);
    EXPECT_FALSE(parsed({}).options.no_interpolation);
    EXPECT_FALSE(parsed({}).options.present_rate.has_value());
    EXPECT_EQ(parsed({"--present-rate", "144"}).options.present_rate, 144);
    EXPECT_EQ(parsed({"--present-rate=60", "--frame-stats"}).options.present_rate, 60);
    // Both sides of the range are tried (0 and 1001), as are trailing letters. "-5" and the empty
    // string count as values given, so they get the range message, not the missing-value one
    // below.
    for (const std::string_view bad : {"0", "-5", "abc", "144hz", "1001", ""}) {
        const ParsedCommandLine p = parsed({"--present-rate", bad});
        EXPECT_EQ(p.error, "--present-rate takes a whole number of frames a second, 1 to 1000 (see --help)") << bad;
    }
    EXPECT_EQ(parsed({"--present-rate"}).error, "--present-rate needs a value (see --help)");
}

TEST(Presentation, TheEnvironmentTurnsInterpolationOff) {
    ::unsetenv("QUORVEX_NO_INTERPOLATION");
    // The variable is cleared first so that one inherited from the shell cannot decide the result.
    EXPECT_FALSE(no_interpolation_by_environment());
    ::setenv("QUORVEX_NO_INTERPOLATION", "1", 1);
    EXPECT_TRUE(no_interpolation_by_environment());
    ::setenv("QUORVEX_NO_INTERPOLATION", "0", 1);
    // Being set is not enough: "0" leaves interpolation on.
    EXPECT_FALSE(no_interpolation_by_environment());
    ::unsetenv("QUORVEX_NO_INTERPOLATION");
}

TEST(PresentStats, CountsThePresentsTheirRateAndTheLateOnes) {
    using Clock = PresentStats::Clock;
    PresentStats stats(144);
    // The cast drops any fraction of a clock tick, so the expected rate below is worked out from
    // these same time points.
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 144));
    const Clock::time_point start{};
    // 289 presents on time over two seconds, then one a period and a half late and one just
    // inside its period.
    Clock::time_point due = start;
    for (int k = 0; k < 289; ++k, due += period) stats.presented(due + period / 10, due);
    EXPECT_EQ(stats.late(), 0u);
    // Due at period 289 but shown at 290.5, a whole period or more behind, so it counts as late.
    stats.presented(due + period * 3 / 2, due);
    due += period * 2;
    stats.presented(due + period * 9 / 10, due);
    EXPECT_EQ(stats.frames(), 291u);
    EXPECT_EQ(stats.late(), 1u);
    // 291 presents span 290 intervals, from 0.1 to 291.9 periods: 290 / 291.8 of 144 is about
    // 143.1, within the 2 allowed below.
    EXPECT_NEAR(stats.rate(), 290 / std::chrono::duration<double>(due + period * 9 / 10 - (start + period / 10)).count(),
                1e-9);
    EXPECT_NEAR(stats.rate(), 144, 2);
}

}  // namespace
}  // namespace quorvex
