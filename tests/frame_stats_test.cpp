// The frame timing the game reports on exit: what counts as late, what counts as the start,
// and the report's lines that the end-to-end runs read.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/frame_stats.h"
#include "platform/headless.h"
#include "platform/sprite.h"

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
    std::vector<char> buffer(1 << 16);
    std::FILE* f = fmemopen(buffer.data(), buffer.size() - 1, "w");
    s.print(f);
    std::fclose(f);
    return buffer.data();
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

TEST(FrameStats, ASlowFrameIsListedWithItsScreensAndThePartThatTookTheTime) {
    FrameStats s;
    frame(s, Clock::duration{});
    // The last frame of a run: its rules and drawing are quick, the switch to the result
    // screen after the drawing is not.
    s.frame_begins(Screen::rushgame);
    FrameParts parts;
    parts.draw_began = Clock::now();
    parts.draw_ended = Clock::now();
    burn(40);
    parts.next = Screen::rushgameover;
    s.frame_ends(Clock::duration{}, parts);
    s.present_begins();
    s.present_ends(Clock::now(), false);
    frame(s, Clock::duration{});  // an ordinary frame is not listed
    ASSERT_EQ(s.slow_frames().size(), 1u);
    const FrameStats::Slow& f = s.slow_frames()[0];
    EXPECT_EQ(f.frame, 1u);
    EXPECT_EQ(f.screen, Screen::rushgame);
    EXPECT_EQ(f.next, Screen::rushgameover);
    EXPECT_TRUE(f.shown);
    EXPECT_GE(f.cpu, 40'000'000);
    EXPECT_GE(f.after, 40'000'000);
    EXPECT_LT(f.rules, f.after);
    const std::string r = report(s);
    EXPECT_NE(r.find("frame stats: slow 1 rushgame>rushgameover shown late-ms "), std::string::npos) << r;
    EXPECT_EQ(r.find("frame stats: slow 2 "), std::string::npos) << r;
}

TEST(FrameStats, FramesShownLateOrNeverShownAreListedThoughTheyDidLittle) {
    FrameStats s;
    frame(s, Clock::duration{});
    std::this_thread::sleep_for(milliseconds(120));
    frame(s, milliseconds(100), false);
    // Simulated while catching up and never shown.
    s.frame_begins(Screen::game);
    burn(40);
    s.frame_ends(Clock::duration{});
    frame(s, Clock::duration{}, false);
    ASSERT_EQ(s.slow_frames().size(), 2u);
    const FrameStats::Slow& late = s.slow_frames()[0];
    EXPECT_TRUE(late.shown);
    EXPECT_GE(late.late, 100'000'000);
    EXPECT_LT(late.cpu, late.late);
    const FrameStats::Slow& unshown = s.slow_frames()[1];
    EXPECT_FALSE(unshown.shown);
    EXPECT_EQ(unshown.late, 0);
    EXPECT_GE(unshown.cpu, 40'000'000);
    EXPECT_NE(report(s).find("frame stats: slow 2 game unshown late-ms 0.0 "), std::string::npos) << report(s);
}

TEST(FrameStats, ASlowFrameSaysWhatTheSystemDidForIt) {
    FrameStats s;
    frame(s, Clock::duration{});
    s.frame_begins(Screen::game);
    burn(40);
    // Fresh memory is faulted in page by page, and a sleep is a wait.
    std::vector<char> fresh(std::size_t{32} << 20);
    for (std::size_t k = 0; k < fresh.size(); k += 4096) fresh[k] = static_cast<char>(k);
    std::this_thread::sleep_for(milliseconds(2));
    s.frame_ends(Clock::duration{});
    ASSERT_EQ(fresh[8192], static_cast<char>(8192));
    s.present_begins();
    s.present_ends(Clock::now(), false);
    ASSERT_EQ(s.slow_frames().size(), 1u);
    const FrameStats::Slow& f = s.slow_frames()[0];
    EXPECT_GT(f.faults, 0);
    EXPECT_GE(f.waits, 1);
}

TEST(FrameStats, ScreenChangesAreSummedUpSlowOrNot) {
    FrameStats s;
    frame(s, Clock::duration{});
    frame(s, Clock::duration{});
    const auto switching = [&](Screen from, Screen to, milliseconds after) {
        s.frame_begins(from);
        FrameParts parts;
        parts.draw_began = Clock::now();
        parts.draw_ended = Clock::now();
        std::this_thread::sleep_for(after);
        parts.next = to;
        s.frame_ends(Clock::duration{}, parts);
        s.present_begins();
        s.present_ends(Clock::now(), from == Screen::menu);
    };
    switching(Screen::menu, Screen::game, milliseconds(1));
    switching(Screen::game, Screen::gameover, milliseconds(6));
    frame(s, Clock::duration{}, false);
    EXPECT_EQ(s.switches().count, 2u);
    EXPECT_EQ(s.switches().frame, 3u);
    EXPECT_EQ(s.switches().screen, Screen::game);
    EXPECT_EQ(s.switches().next, Screen::gameover);
    EXPECT_GE(s.switches().ns, 6'000'000);
    // The arena's first frame and the next screen's.
    EXPECT_EQ(s.entries().count, 2u);
    EXPECT_NE(report(s).find("frame stats: switches 2 worst-after-ms "), std::string::npos) << report(s);
    EXPECT_NE(report(s).find(" at 3 game>gameover entering 2 worst-ms "), std::string::npos) << report(s);
}

TEST(FrameStats, OnlyTheFirstSlowFramesAreListedAndTheRestCounted) {
    FrameStats s;
    frame(s, Clock::duration{});
    std::this_thread::sleep_for(milliseconds(120));
    for (std::size_t k = 0; k < FrameStats::slow_kept + 3; ++k) frame(s, milliseconds(100));
    EXPECT_EQ(s.slow_frames().size(), FrameStats::slow_kept);
    EXPECT_EQ(s.slow_frames().back().frame, FrameStats::slow_kept);
    EXPECT_NE(report(s).find("frame stats: slow-not-listed 3\n"), std::string::npos);
}

// A canvas and a storage that take their time over one call each.
class SlowCanvas final : public Canvas {
public:
    void begin_frame(const ViewRect&) override {}
    void sprite(const SpriteInfo& s, int, double, double, double, double, double, Color, double) override {
        ++sprites;
        if (s.name == "nebula") burn(20);
    }
    void rect(double, double, double, double, Color, double, bool) override {}
    void line(double, double, double, double, Color, double, double) override {}
    void text(Font, double, double, std::string_view, Align, Color, double, double, double) override { ++texts; }
    double text_width(Font, std::string_view t) override { return static_cast<double>(t.size()); }
    double text_height(Font) override { return 20; }
    void layer(const LayerImage&, double, double, Color, double) override {}
    void end_frame() override {}
    int sprites = 0, texts = 0;
};

class SlowStorage final : public Storage {
public:
    std::unique_ptr<IniDocument> open_ini(std::string_view, const IniLayout&) override { return nullptr; }
    [[nodiscard]] bool exists(std::string_view name) const override { return name == "savedata.ini"; }
    std::unique_ptr<TextReader> open_read(std::string_view) override { return nullptr; }
    std::unique_ptr<TextWriter> open_write(std::string_view) override { return nullptr; }
    bool copy(std::string_view, std::string_view) override { return true; }
    [[nodiscard]] std::string directory() const override { return "/nowhere"; }
    FileBytes read_after_writes(std::string_view, std::size_t) override {
        std::promise<std::optional<std::string>> none;
        none.set_value(std::nullopt);
        return none.get_future().share();
    }
    bool flush() override {
        burn(30);
        ++flushes;
        return true;
    }
    int flushes = 0;
};

TEST(FrameStats, TheClockedServicesPassEveryCallOnAndNameTheSlowestOfEachFrame) {
    SlowCanvas inner_canvas;
    ClockedCanvas canvas(inner_canvas);
    canvas.clock_each_call(true);
    SlowStorage inner_storage;
    ClockedStorage storage(inner_storage);
    LogAudio inner_audio;
    ClockedAudio audio(inner_audio);
    SpriteInfo star, nebula;
    star.name = "star";
    nebula.name = "nebula";

    canvas.begin_frame(ViewRect{});
    canvas.sprite(star, 0, 0, 0, 1, 1, 0, white, 1);
    canvas.sprite(nebula, 0, 0, 0, 1, 1, 0, white, 1);
    canvas.text(Font::regular, 0, 0, "RUSH", Align::left, white, 1, 1, 0);
    canvas.end_frame();
    EXPECT_TRUE(storage.exists("savedata.ini"));
    EXPECT_FALSE(storage.exists("endreplay.txt"));
    EXPECT_TRUE(storage.flush());
    audio.play_music("music_menu", true);
    EXPECT_TRUE(audio.music_playing("music_menu"));
    FrameParts first;
    canvas.take_parts(first);
    storage.take_parts(first);
    audio.take_parts(first);
    EXPECT_EQ(inner_canvas.sprites, 2);
    EXPECT_EQ(inner_canvas.texts, 1);
    EXPECT_EQ(inner_storage.flushes, 1);
    EXPECT_EQ(inner_audio.log, std::vector<std::string>{"play music_menu loop"});
    EXPECT_EQ(first.slowest.what, "flush");
    EXPECT_GE(first.storage, milliseconds(30));
    EXPECT_LT(first.audio, first.storage);
    ASSERT_TRUE(first.draw_began && first.draw_ended);
    EXPECT_LE(*first.draw_began, *first.draw_ended);
    EXPECT_GE(canvas.take(), milliseconds(20));

    // The next frame starts afresh: only its own calls count.
    canvas.begin_frame(ViewRect{});
    canvas.sprite(nebula, 0, 0, 0, 1, 1, 0, white, 1);
    canvas.end_frame();
    FrameParts second;
    canvas.take_parts(second);
    storage.take_parts(second);
    audio.take_parts(second);
    EXPECT_EQ(second.slowest.what, "sprite nebula");
    EXPECT_EQ(second.storage, Clock::duration{});

    // A canvas that keeps nothing says so through its clock as well.
    RecordingCanvas quiet;
    quiet.recording = false;
    EXPECT_TRUE(ClockedCanvas(quiet).discards_everything());
    EXPECT_FALSE(canvas.discards_everything());
}

TEST(FrameStats, AskedForOnTheCommandLine) {
    const std::string_view asked[] = {"--frame-stats"};
    EXPECT_TRUE(parse_command_line(std::span<const std::string_view>(asked)).options.frame_stats);
    EXPECT_FALSE(parse_command_line(std::span<const std::string_view>()).options.frame_stats);
    const std::string_view wrong[] = {"--frame-stats=1"};
    EXPECT_EQ(parse_command_line(std::span<const std::string_view>(wrong)).error, "--frame-stats takes no value (see --help)");
}

}  // namespace
}  // namespace quorvex::testing
