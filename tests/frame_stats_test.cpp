// The frame timing the game reports on exit: what counts as late, what counts as the start,
// and the report's lines that the end-to-end runs read.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "app/frame_stats.h"

namespace quorvex::testing {
namespace {

using Clock = FrameStats::Clock;
using std::chrono::milliseconds;

// One simulated and shown frame that fell due `ago` before its present ends.
void frame(FrameStats& s, Clock::duration ago, bool menu = true) {
    s.frame_begins(menu ? Screen::menu : Screen::boot);
    s.frame_ends(Clock::duration{});
    s.present_begins();
    s.present_ends(Clock::now() - ago, menu);
}

std::string report(const FrameStats& s) {
    char buffer[4096] = {};
    std::FILE* f = fmemopen(buffer, sizeof buffer - 1, "w");
    s.print(f);
    std::fclose(f);
    return buffer;
}

// Spends `ms` of this thread's processor time.
void burn(int ms) {
    auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
    };
    const double until = cpu() + ms;
    volatile double sink = 0;
    while (cpu() < until) sink = sink + 1;
}

TEST(FrameStats, AFrameIsLateOnlyWhenShownMoreThanAFrameAfterItFellDue) {
    FrameStats s;
    frame(s, Clock::duration{});  // the first menu frame: the start ends here
    ASSERT_TRUE(s.started());
    burn(120);  // time passes: what falls due from here on is due after the start
    frame(s, milliseconds(10));
    frame(s, milliseconds(30));
    frame(s, milliseconds(40));   // more than 1/30 s
    frame(s, milliseconds(100));
    EXPECT_EQ(s.frames(), 4u);
    EXPECT_EQ(s.late(), 2u);
}

TEST(FrameStats, TheStartUpToTheFirstMenuFrameIsTheBootFigureNotALateFrame) {
    FrameStats s;
    frame(s, milliseconds(400), false);  // the boot screen
    EXPECT_FALSE(s.started());
    s.frame_begins(Screen::menu);
    burn(40);  // a first menu frame that paints its pictures
    s.frame_ends(Clock::duration{});
    s.present_begins();
    s.present_ends(Clock::now() - milliseconds(300), true);
    EXPECT_TRUE(s.started());
    // The next frame fell due while that one was made: it waited on the start.
    frame(s, milliseconds(60));
    EXPECT_EQ(s.frames(), 1u);
    EXPECT_EQ(s.late(), 0u);
    EXPECT_EQ(s.overran_cpu(), 0u);
    EXPECT_NE(report(s).find("boot-frames 2"), std::string::npos);
}

TEST(FrameStats, AFrameOfMoreThanAFramesProcessorTimeIsTheGamesOwn) {
    FrameStats s;
    frame(s, Clock::duration{});
    // Shown, and one that the loop simulated while catching up and never showed.
    for (const bool shown : {true, false}) {
        s.frame_begins(Screen::menu);
        burn(40);
        s.frame_ends(Clock::duration{});
        if (shown) {
            s.present_begins();
            s.present_ends(Clock::now(), true);
        }
    }
    frame(s, Clock::duration{});
    EXPECT_EQ(s.overran_cpu(), 2u);
    EXPECT_GE(s.overran(), 2u);
    const std::string r = report(s);
    EXPECT_NE(r.find("overran-cpu 2 overran-entering 0 "), std::string::npos) << r;
    EXPECT_NE(r.find("frame stats: overran-cpu-frames 1:"), std::string::npos) << r;
}

TEST(FrameStats, TheFirstFrameOfAScreenIsCountedApart) {
    FrameStats s;
    frame(s, Clock::duration{});
    for (const Screen screen : {Screen::game, Screen::game, Screen::menu}) {
        s.frame_begins(screen);
        burn(40);
        s.frame_ends(Clock::duration{});
        s.present_begins();
        s.present_ends(Clock::now(), screen == Screen::menu);
    }
    // Entering the arena and coming back to the menu; the arena's second frame is its own.
    EXPECT_EQ(s.overran_entering(), 2u);
    EXPECT_EQ(s.overran_cpu(), 1u);
}

TEST(FrameStats, TheReportHoldsEveryFigureOnItsOwnKeyedLine) {
    FrameStats s;
    frame(s, Clock::duration{});
    burn(80);
    frame(s, milliseconds(50));
    const std::string r = report(s);
    for (const std::string_view key :
         {"frame stats: frames 1 shown 1 late 1 overran 0 overran-cpu 0 overran-entering 0 worst-late-ms ",
          "frame stats: simulation-us p50 ", "frame stats: draw-us p50 ", "frame stats: boot-ms ",
          " peak-memory-mb "})
        EXPECT_NE(r.find(key), std::string::npos) << key << " in\n" << r;
}

TEST(FrameStats, AskedForOnTheCommandLine) {
    const std::string_view asked[] = {"--frame-stats"};
    EXPECT_TRUE(parse_command_line(std::span<const std::string_view>(asked)).options.frame_stats);
    EXPECT_FALSE(parse_command_line(std::span<const std::string_view>()).options.frame_stats);
    const std::string_view wrong[] = {"--frame-stats=1"};
    EXPECT_EQ(parse_command_line(std::span<const std::string_view>(wrong)).error, "unknown option: --frame-stats=1");
}

}  // namespace
}  // namespace quorvex::testing
