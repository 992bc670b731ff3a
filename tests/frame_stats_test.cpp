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

// Clocks that move only when the test moves them, so that no figure hangs on how busy the
// machine is: work takes time on the wall and on the processor, a wait on the wall only.
class TestClock final : public FrameClock {
public:
    [[nodiscard]] Clock::time_point now() const override { return wall; }
    [[nodiscard]] std::chrono::nanoseconds thread_cpu() const override { return cpu; }
    [[nodiscard]] Clock::time_point program_start() const override { return start; }
    void work(Clock::duration d) {
        wall += d;
        cpu += d;
    }
    void wait(Clock::duration d) { wall += d; }

    Clock::time_point start{std::chrono::hours(1)};
    Clock::time_point wall = start;
    std::chrono::nanoseconds cpu{};
};

// One simulated and shown frame that fell due `ago` before its present ends.
void frame(FrameStats& s, const TestClock& clock, Clock::duration ago, bool menu = true) {
    s.frame_begins(menu ? Screen::menu : Screen::boot);
    s.frame_ends(Clock::duration{});
    s.present_begins();
    s.present_ends(clock.now() - ago, menu);
}

// Gives the printed report as a string, so that tests can search it for keyed figures.
std::string report(const FrameStats& s) {
    std::vector<char> buffer(1 << 16);
    // The stream gets one byte less than the zero-filled buffer, so the text stays terminated even
    // if the report fills it.
    std::FILE* f = fmemopen(buffer.data(), buffer.size() - 1, "w");
    s.print(f);
    // Closing flushes the stream into the buffer; read before this, the text could be missing or
    // cut short.
    std::fclose(f);
    return buffer.data();
}

// Drawing happens in the presents, outside the simulated frame: the frame's simulation time
// is its own, whatever the presents since the frame before drew.
TEST(FrameStats, SimulationTimeIsTheFramesOwnWhateverThePresentsDrew) {
    TestClock clock;
    FrameStats s(clock);
    for (int i = 0; i < 10; ++i) {
        s.frame_begins(Screen::menu);
        clock.work(milliseconds(2));
        s.frame_ends(milliseconds(9));  // five presents' drawing between the frames
        s.present_begins();
        s.present_ends(clock.now(), true);
    }
    const std::string text = report(s);
    EXPECT_NE(text.find("simulation-us p50 2000.0 p99 2000.0 max 2000.0"), std::string::npos) << text;
    EXPECT_NE(text.find("draw-us p50 9000.0"), std::string::npos) << text;
}

TEST(FrameStats, AFrameIsLateOnlyWhenShownMoreThanAFrameAfterItFellDue) {
    TestClock clock;
    FrameStats s(clock);
    frame(s, clock, Clock::duration{});  // the first menu frame: the start ends here
    ASSERT_TRUE(s.started());
    clock.work(milliseconds(120));  // time passes: what falls due from here on is due after the start
    frame(s, clock, milliseconds(10));
    frame(s, clock, milliseconds(30));
    frame(s, clock, milliseconds(40));   // more than 1/30 s
    frame(s, clock, milliseconds(100));
    EXPECT_EQ(s.frames(), 4u);
    EXPECT_EQ(s.late(), 2u);
    // A frame's time late is not late yet; a nanosecond more is.
    frame(s, clock, FrameStats::period);
    EXPECT_EQ(s.late(), 2u);
    frame(s, clock, FrameStats::period + std::chrono::nanoseconds(1));
    EXPECT_EQ(s.late(), 3u);
}

TEST(FrameStats, TheStartUpToTheFirstMenuFrameIsTheBootFigureNotALateFrame) {
    TestClock clock;
    FrameStats s(clock);
    frame(s, clock, milliseconds(400), false);  // the boot screen
    EXPECT_FALSE(s.started());
    s.frame_begins(Screen::menu);
    clock.work(milliseconds(40));  // a first menu frame that paints its pictures
    s.frame_ends(Clock::duration{});
    s.present_begins();
    s.present_ends(clock.now() - milliseconds(300), true);
    EXPECT_TRUE(s.started());
    // The next frame fell due while that one was made: it waited on the start.
    frame(s, clock, milliseconds(60));
    EXPECT_EQ(s.frames(), 1u);
    EXPECT_EQ(s.late(), 0u);
    EXPECT_EQ(s.overran_cpu(), 0u);
    EXPECT_NE(report(s).find("boot-frames 2"), std::string::npos);
}

TEST(FrameStats, AFrameOfMoreThanAFramesProcessorTimeIsTheGamesOwn) {
    TestClock clock;
    FrameStats s(clock);
    frame(s, clock, Clock::duration{});
    // Shown, and one that the loop simulated while catching up and never showed.
    for (const bool shown : {true, false}) {
        s.frame_begins(Screen::menu);
        clock.work(milliseconds(40));
        s.frame_ends(Clock::duration{});
        if (shown) {
            s.present_begins();
            s.present_ends(clock.now(), true);
        }
    }
    frame(s, clock, Clock::duration{});
    EXPECT_EQ(s.overran_cpu(), 2u);
    EXPECT_EQ(s.overran(), 2u);
    const std::string r = report(s);
    EXPECT_NE(r.find("overran-cpu 2 overran-entering 0 "), std::string::npos) << r;
    EXPECT_NE(r.find("frame stats: overran-cpu-frames 1:"), std::string::npos) << r;
}

TEST(FrameStats, TheFirstFrameOfAScreenIsCountedApart) {
    TestClock clock;
    FrameStats s(clock);
    frame(s, clock, Clock::duration{});
    for (const Screen screen : {Screen::game, Screen::game, Screen::menu}) {
        s.frame_begins(screen);
        clock.work(milliseconds(40));
        s.frame_ends(Clock::duration{});
        s.present_begins();
        s.present_ends(clock.now(), screen == Screen::menu);
    }
    // Entering the arena and coming back to the menu; the arena's second frame is its own.
    EXPECT_EQ(s.overran_entering(), 2u);
    EXPECT_EQ(s.overran_cpu(), 1u);
}

TEST(FrameStats, TheReportHoldsEveryFigureOnItsOwnKeyedLine) {
    TestClock clock;
    FrameStats s(clock);
    frame(s, clock, Clock::duration{});
    clock.work(milliseconds(80));
    frame(s, clock, milliseconds(50));
    const std::string r = report(s);
    for (const std::string_view key :
         {"frame stats: frames 1 shown 1 late 1 overran 0 overran-cpu 0 overran-entering 0 worst-late-ms ",
          "frame stats: simulation-us p50 ", "frame stats: draw-us p50 ", "frame stats: boot-ms ",
          " peak-memory-mb "})
        EXPECT_NE(r.find(key), std::string::npos) << key << " in\n" << r;
}

TEST(FrameStats, ASlowFrameIsListedWithItsScreensAndThePartThatTookTheTime) {
    TestClock clock;
    FrameStats s(clock);
    frame(s, clock, Clock::duration{});
    // The last frame of a run: its rules and drawing are quick, the switch to the result
    // screen after the drawing is not.
    s.frame_begins(Screen::rushgame);
    FrameParts parts;
    parts.draw_began = clock.now();
    parts.draw_ended = clock.now();
    clock.work(milliseconds(40));
    parts.next = Screen::rushgameover;
    s.frame_ends(Clock::duration{}, parts);
    s.present_begins();
    s.present_ends(clock.now(), false);
    frame(s, clock, Clock::duration{});  // an ordinary frame is not listed
    ASSERT_EQ(s.slow_frames().size(), 1u);
    const FrameStats::Slow& f = s.slow_frames()[0];
    EXPECT_EQ(f.frame, 1u);
    EXPECT_EQ(f.screen, Screen::rushgame);
    EXPECT_EQ(f.next, Screen::rushgameover);
    EXPECT_TRUE(f.shown);
    EXPECT_EQ(f.cpu, 40'000'000);
    EXPECT_EQ(f.after, 40'000'000);
    EXPECT_EQ(f.rules, 0);
    const std::string r = report(s);
    EXPECT_NE(r.find("frame stats: slow 1 rushgame>rushgameover shown late-ms "), std::string::npos) << r;
    EXPECT_EQ(r.find("frame stats: slow 2 "), std::string::npos) << r;
}

TEST(FrameStats, FramesShownLateOrNeverShownAreListedThoughTheyDidLittle) {
    TestClock clock;
    FrameStats s(clock);
    frame(s, clock, Clock::duration{});
    clock.wait(milliseconds(120));
    frame(s, clock, milliseconds(100), false);
    // Simulated while catching up and never shown.
    s.frame_begins(Screen::game);
    clock.work(milliseconds(40));
    s.frame_ends(Clock::duration{});
    frame(s, clock, Clock::duration{}, false);
    ASSERT_EQ(s.slow_frames().size(), 2u);
    const FrameStats::Slow& late = s.slow_frames()[0];
    EXPECT_TRUE(late.shown);
    EXPECT_EQ(late.late, 100'000'000);
    EXPECT_EQ(late.cpu, 0);
    const FrameStats::Slow& unshown = s.slow_frames()[1];
    EXPECT_FALSE(unshown.shown);
    EXPECT_EQ(unshown.late, 0);
    EXPECT_EQ(unshown.cpu, 40'000'000);
    EXPECT_NE(report(s).find("frame stats: slow 2 game unshown late-ms 0.0 "), std::string::npos) << report(s);
}

TEST(FrameStats, ASlowFrameSaysWhatTheSystemDidForIt) {
    TestClock clock;
    FrameStats s(clock);
    frame(s, clock, Clock::duration{});
    s.frame_begins(Screen::game);
    clock.work(milliseconds(40));
    // Fresh memory is faulted in page by page, and a sleep is a wait.
    std::vector<char> fresh(std::size_t{32} << 20);
    for (std::size_t k = 0; k < fresh.size(); k += 4096) fresh[k] = static_cast<char>(k);
    std::this_thread::sleep_for(milliseconds(2));
    s.frame_ends(Clock::duration{});
    ASSERT_EQ(fresh[8192], static_cast<char>(8192));
    s.present_begins();
    s.present_ends(clock.now(), false);
    ASSERT_EQ(s.slow_frames().size(), 1u);
    const FrameStats::Slow& f = s.slow_frames()[0];
    EXPECT_GT(f.faults, 0);
    EXPECT_GE(f.waits, 1);
}

TEST(FrameStats, ScreenChangesAreSummedUpSlowOrNot) {
    TestClock clock;
    FrameStats s(clock);
    frame(s, clock, Clock::duration{});
    frame(s, clock, Clock::duration{});
    const auto switching = [&](Screen from, Screen to, milliseconds after) {
        s.frame_begins(from);
        FrameParts parts;
        parts.draw_began = clock.now();
        parts.draw_ended = clock.now();
        clock.wait(after);
        parts.next = to;
        s.frame_ends(Clock::duration{}, parts);
        s.present_begins();
        s.present_ends(clock.now(), from == Screen::menu);
    };
    switching(Screen::menu, Screen::game, milliseconds(1));
    switching(Screen::game, Screen::gameover, milliseconds(6));
    frame(s, clock, Clock::duration{}, false);
    EXPECT_EQ(s.switches().count, 2u);
    EXPECT_EQ(s.switches().frame, 3u);
    EXPECT_EQ(s.switches().screen, Screen::game);
    EXPECT_EQ(s.switches().next, Screen::gameover);
    EXPECT_EQ(s.switches().ns, 6'000'000);
    // The arena's first frame and the next screen's.
    EXPECT_EQ(s.entries().count, 2u);
    EXPECT_NE(report(s).find("frame stats: switches 2 worst-after-ms "), std::string::npos) << report(s);
    EXPECT_NE(report(s).find(" at 3 game>gameover entering 2 worst-ms "), std::string::npos) << report(s);
}

TEST(FrameStats, OnlyTheFirstSlowFramesAreListedAndTheRestCounted) {
    TestClock clock;
    FrameStats s(clock);
    frame(s, clock, Clock::duration{});
    clock.wait(milliseconds(120));
    for (std::size_t k = 0; k < FrameStats::slow_kept + 3; ++k) frame(s, clock, milliseconds(100));
    EXPECT_EQ(s.slow_frames().size(), FrameStats::slow_kept);
    EXPECT_EQ(s.slow_frames().back().frame, FrameStats::slow_kept);
    EXPECT_NE(report(s).find("frame stats: slow-not-listed 3\n"), std::string::npos);
}

// A canvas and a storage that take their time, on the test's clock: a star and a text a
// little, a nebula (as much as it is told) and a flush of the save a lot.
class SlowCanvas final : public Canvas {
public:
    explicit SlowCanvas(TestClock& c) : clock(c) {}
    void begin_frame(const ViewRect&) override {}
    void sprite(const SpriteInfo& s, int, double, double, double, double, double, Color, double) override {
        ++sprites;
        clock.work(s.name == "nebula" ? nebula : milliseconds(1));
    }
    void rect(double, double, double, double, Color, double, bool) override {}
    void line(double, double, double, double, Color, double, double) override {}
    void text(Font, double, double, std::string_view, Align, Color, double, double, double) override {
        ++texts;
        clock.work(milliseconds(2));
    }
    double text_width(Font, std::string_view t) override { return static_cast<double>(t.size()); }
    double text_height(Font) override { return 20; }
    void layer(const LayerImage&, double, double, Color, double) override {}
    void end_frame() override {}
    TestClock& clock;
    milliseconds nebula{20};
    int sprites = 0, texts = 0;
};

class SlowStorage final : public Storage {
public:
    explicit SlowStorage(TestClock& c) : clock(c) {}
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
        clock.work(milliseconds(30));
        ++flushes;
        return true;
    }
    TestClock& clock;
    int flushes = 0;
};

TEST(FrameStats, TheClockedServicesPassEveryCallOnAndNameTheSlowestOfEachFrame) {
    TestClock clock;
    SlowCanvas inner_canvas(clock);
    ClockedCanvas canvas(inner_canvas, clock);
    canvas.clock_each_call(true);
    SlowStorage inner_storage(clock);
    ClockedStorage storage(inner_storage, clock);
    LogAudio inner_audio;
    ClockedAudio audio(inner_audio, clock);
    SpriteInfo star, nebula;
    star.name = "star";
    nebula.name = "nebula";
    const auto take = [&] {
        FrameParts parts;
        canvas.take_parts(parts);
        storage.take_parts(parts);
        audio.take_parts(parts);
        return parts;
    };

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
    const FrameParts first = take();
    EXPECT_EQ(inner_canvas.sprites, 2);
    EXPECT_EQ(inner_canvas.texts, 1);
    EXPECT_EQ(inner_storage.flushes, 1);
    EXPECT_EQ(inner_audio.log, std::vector<std::string>{"play music_menu loop"});
    // The flush outweighs the nebula; the draw phase is the star, the nebula and the text.
    EXPECT_EQ(first.slowest.what, "flush");
    EXPECT_EQ(first.slowest.took, milliseconds(30));
    EXPECT_EQ(first.storage, milliseconds(30));
    EXPECT_EQ(first.audio, Clock::duration{});
    ASSERT_TRUE(first.draw_began && first.draw_ended);
    EXPECT_EQ(*first.draw_ended - *first.draw_began, milliseconds(23));
    EXPECT_EQ(canvas.take(), milliseconds(23));

    // The next frame starts afresh: only its own calls count.
    canvas.begin_frame(ViewRect{});
    canvas.sprite(nebula, 0, 0, 0, 1, 1, 0, white, 1);
    canvas.end_frame();
    const FrameParts second = take();
    EXPECT_EQ(second.slowest.what, "sprite nebula");
    EXPECT_EQ(second.slowest.took, milliseconds(20));
    EXPECT_EQ(second.storage, Clock::duration{});
    EXPECT_EQ(canvas.take(), milliseconds(20));

    // A picture slower than the flush of the same frame is the slowest call, whichever
    // service came first.
    inner_canvas.nebula = milliseconds(40);
    EXPECT_TRUE(storage.flush());
    canvas.begin_frame(ViewRect{});
    canvas.sprite(nebula, 0, 0, 0, 1, 1, 0, white, 1);
    canvas.end_frame();
    const FrameParts third = take();
    EXPECT_EQ(third.slowest.what, "sprite nebula");
    EXPECT_EQ(third.slowest.took, milliseconds(40));
    EXPECT_EQ(third.storage, milliseconds(30));
    EXPECT_EQ(canvas.take(), milliseconds(40));

    // Without each call clocked, only the draw phase is.
    canvas.clock_each_call(false);
    canvas.begin_frame(ViewRect{});
    canvas.sprite(nebula, 0, 0, 0, 1, 1, 0, white, 1);
    canvas.end_frame();
    EXPECT_TRUE(take().slowest.what.empty());
    EXPECT_EQ(canvas.take(), milliseconds(40));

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
