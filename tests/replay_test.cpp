// Replays: every run records itself, the Theatre plays the six files back, a playback ends
// where its file does, and the headless runner reproduces a recorded run exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/command_line.h"
#include "app/replay_runner.h"
#include "board_support.h"
#include "arena/bomb.h"
#include "arena/killer.h"
#include "arena/player.h"
#include "arena/touchpad.h"
#include "frontend/buttons.h"
#include "frontend/theatre.h"
#include "front_support.h"
#include "harness.h"
#include "modes/gameover.h"
#include "modes/pacifism.h"
#include "records/replayrecorder.h"

namespace quorvex::testing {
namespace {

void write_file(Harness& h, std::string_view name, const std::string& content) {
    std::ofstream(h.dir.path() / name, std::ios::binary) << content;
}

// n standing-still records with walk values that differ from frame to frame.
std::string still_records(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "0\n0\n0\n" + std::to_string(1 + i % 90) + "\n" + std::to_string(1 + i % 90) + "\n";
    return s;
}

int lines_of(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

class Theatre : public ::testing::Test {
protected:
    Theatre() {
        h.boot();
        h.world.goto_screen(Screen::replays);
        h.step();
    }

public:
    // Public: the tests take its address, which clang allows only for a public member.
    template <class T>
    void press() { click<T>(h); }

protected:
    int notices() { return h.world.count<noreplay>(); }
    Harness h;
};

TEST_F(Theatre, AMissingFileShowsTheNoticeForSixtyFramesAndASecondPressChangesNothing) {
    press<endplayhs>();
    ASSERT_EQ(notices(), 1);
    EXPECT_NE(h.canvas.find_text("No Replay Saved"), nullptr);
    EXPECT_EQ(h.world.screen(), Screen::replays);
    h.step(20);
    press<endplayhs>();  // frames 21 and 22 of the notice
    EXPECT_EQ(notices(), 1);
    int shown = 23;  // two frames of the first press and twenty since, two of the second
    while (h.world.exists<noreplay>()) {
        h.step();
        if (h.canvas.find_text("No Replay Saved")) ++shown;
    }
    EXPECT_EQ(shown, noreplay::frames);
    EXPECT_EQ(h.world.app.replaying, 0);
}

TEST_F(Theatre, AFileThatCannotBeReadIsAsGoodAsNone) {
    std::filesystem::create_directory(h.dir.path() / "endreplay.txt");
    press<endplayrecent>();
    EXPECT_EQ(notices(), 1);
    EXPECT_EQ(h.world.screen(), Screen::replays);
    if (::geteuid() != 0) {  // root reads whatever the permissions say
        write_file(h, "rushreplay.txt", still_records(3));
        std::filesystem::permissions(h.dir.path() / "rushreplay.txt", std::filesystem::perms::none);
        h.step(70);
        press<rushplayrecent>();
        EXPECT_EQ(notices(), 1);
        EXPECT_EQ(h.world.screen(), Screen::replays);
    }
}

TEST_F(Theatre, EachButtonPlaysItsOwnFileInItsOwnArena) {
    struct Case {
        void (Theatre::*press)();
        std::string_view file;
        Screen arena;
        Num recent;
    };
    const Case cases[] = {
        {&Theatre::press<rushplayrecent>, "rushreplay.txt", Screen::rushgame, 1},
        {&Theatre::press<rushplayhs>, "rushhsreplay.txt", Screen::rushgame, 0},
        {&Theatre::press<endplayrecent>, "endreplay.txt", Screen::game, 1},
        {&Theatre::press<endplayhs>, "endhsreplay.txt", Screen::game, 0},
        {&Theatre::press<pacplayrecent>, "pacreplay.txt", Screen::pacifism, 1},
        {&Theatre::press<pacplayhs>, "pachsreplay.txt", Screen::pacifism, 0},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each file holds a walk value of its own, so the ship shows which file it read.
        write_file(h, c.file, "0\n0\n0\n" + std::to_string(10 + k) + "\n7\n");
        (this->*c.press)();
        ASSERT_EQ(h.world.screen(), c.arena);
        EXPECT_EQ(h.world.app.replaying, 1);
        EXPECT_EQ(h.world.app.replayrecent, c.recent);
        h.step();
        EXPECT_EQ(h.world.run.stepx, 10 + k);
        EXPECT_TRUE(h.world.exists<replayindicator>());
        EXPECT_TRUE(h.world.exists<replayescape>());
        h.step(Frame().release(Key::escape));
        ASSERT_EQ(h.world.screen(), Screen::replays);
        EXPECT_EQ(h.world.app.replaying, 0);
        EXPECT_EQ(h.world.app.replayrecent, 0);
        EXPECT_FALSE(h.world.app.replay);
        ++k;
    }
}

TEST_F(Theatre, LastOfRushThenEscapeThenBestOfRushPlaysTheBestFile) {
    write_file(h, "rushreplay.txt", "0\n0\n0\n11\n3\n");
    write_file(h, "rushhsreplay.txt", "0\n0\n0\n22\n3\n");
    press<rushplayrecent>();
    h.step();
    ASSERT_EQ(h.world.run.stepx, 11);
    h.step(Frame().release(Key::escape));
    ASSERT_EQ(h.world.screen(), Screen::replays);
    h.step();
    press<rushplayhs>();
    h.step();
    EXPECT_EQ(h.world.run.stepx, 22);
}

TEST_F(Theatre, OpensWithTheMenuMusicUnlessItPlaysOrIsMuted) {
    h.world.goto_screen(Screen::menu);
    h.step();
    h.audio.stop_music();
    h.audio.log.clear();
    h.world.goto_screen(Screen::replays);
    h.step();
    EXPECT_EQ(h.audio.music, "music_menu");
    const auto starts = std::count(h.audio.log.begin(), h.audio.log.end(), "play music_menu loop");
    h.world.goto_screen(Screen::replays);  // already playing: left alone
    h.step();
    EXPECT_EQ(std::count(h.audio.log.begin(), h.audio.log.end(), "play music_menu loop"), starts);
    h.audio.stop_music();
    h.world.app.musicmute = 1;
    h.world.goto_screen(Screen::replays);
    h.step();
    EXPECT_EQ(h.audio.music, "");
}

TEST_F(Theatre, DrawsThePicturesTheTitleAndTheSixLabels) {
    h.step();
    const auto texts = h.canvas.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Last"), 3);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Best"), 3);
    const DrawCall* title = h.canvas.find_text("Theatre");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font, Font::large);
    int pictures = 0;
    for (const auto& c : h.canvas.calls)
        if (c.kind == DrawCall::Kind::sprite && c.name.ends_with("_picture")) {
            ++pictures;
            EXPECT_DOUBLE_EQ(c.alpha, 0.4);
            EXPECT_DOUBLE_EQ(c.xscale, 1.5);
            EXPECT_DOUBLE_EQ(c.y, 224);
        }
    EXPECT_EQ(pictures, 3);
    // Every label stands 72 right of and 8 below its button.
    const endplayhs& b = h.only<endplayhs>();
    bool found = false;
    for (const auto& c : h.canvas.calls)
        if (c.kind == DrawCall::Kind::text && c.name == "Best" && c.x == b.x.raw() + 72 && c.y == b.y.raw() + 8)
            found = true;
    EXPECT_TRUE(found);
}

TEST_F(Theatre, ArrowsAndTheStickMoveTheFocusAndEnterOrAPressesIt) {
    write_file(h, "pachsreplay.txt", still_records(5));
    theatrefocus& f = h.only<theatrefocus>();
    EXPECT_EQ(f.focused(), h.world.first<rushplayrecent>());
    h.step(Frame().press(Key::right));
    EXPECT_EQ(f.focused(), h.world.first<endplayrecent>());
    h.step(Frame().press(Key::left));
    h.step(Frame().press(Key::left));  // wraps round to the last column
    EXPECT_EQ(f.focused(), h.world.first<pacplayrecent>());
    h.step(Frame().press(Key::down));
    EXPECT_EQ(f.focused(), h.world.first<pacplayhs>());
    h.step(Frame().press(Key::down));
    EXPECT_EQ(f.focused(), h.world.first<menu>());
    h.step(Frame().press(Key::up));
    EXPECT_EQ(f.focused(), h.world.first<pacplayhs>());
    // The focus frame is drawn round the focused button.
    bool framed = false;
    for (const auto& c : h.canvas.calls)
        if (c.kind == DrawCall::Kind::rect && c.x < f.focused()->x.raw() && c.y < f.focused()->y.raw()) framed = true;
    EXPECT_TRUE(framed);
    // The stick moves it every fourth frame while held over.
    h.step(Frame().stick(0, -0.9), 4);
    EXPECT_EQ(f.focused(), h.world.first<pacplayrecent>());
    h.step(Frame().pad_press(PadButton::a));
    EXPECT_EQ(notices(), 1);  // no "Last" of Pacifism
    h.step(Frame().press(Key::down));
    h.step(Frame().press(Key::enter));
    EXPECT_EQ(h.world.screen(), Screen::pacifism);
    EXPECT_EQ(h.world.app.replaying, 1);
}

TEST_F(Theatre, TheFrameShowsOnlyOnceTheKeysAreUsedAndAClickHidesIt) {
    auto frames_drawn = [this] {
        int n = 0;
        for (const auto& c : h.canvas.calls) n += c.kind == DrawCall::Kind::rect ? 1 : 0;
        return n;
    };
    theatrefocus& f = h.only<theatrefocus>();
    h.step();
    const int bare = frames_drawn();
    h.step(Frame().press(Key::enter));  // shows the frame where it stands, presses nothing
    EXPECT_TRUE(f.shown);
    EXPECT_EQ(notices(), 0);
    EXPECT_EQ(h.world.screen(), Screen::replays);
    h.step();
    EXPECT_GT(frames_drawn(), bare);
    h.step(Frame().pointer(10, 10).touch_down());
    EXPECT_FALSE(f.shown);
    h.step(Frame().pointer(10, 10).touch_up());
    h.step();
    EXPECT_EQ(frames_drawn(), bare);
}

TEST_F(Theatre, TheBackButtonByKeysLeadsToTheMenu) {
    h.step(Frame().press(Key::down));
    h.step(Frame().press(Key::down));
    h.step(Frame().press(Key::enter));
    EXPECT_EQ(h.world.screen(), Screen::menu);
}

// ---- playback

class Playback : public ::testing::Test {
protected:
    void play(std::string_view file, const std::string& content, Screen arena = Screen::game) {
        h.boot();
        write_file(h, file, content);
        h.world.app.replaying = 1;
        h.world.app.replayrecent = 0;
        h.enter(arena);
    }
    Harness h;
};

TEST_F(Playback, ThreeRecordsPlayThreeFramesAndTheFourthEndsIt) {
    play("endhsreplay.txt", still_records(3));
    h.step(3);
    EXPECT_EQ(h.world.screen(), Screen::game);
    EXPECT_EQ(h.world.run.stepx, 3);
    h.step();
    EXPECT_EQ(h.world.screen(), Screen::gameover);
}

TEST_F(Playback, AnEmptyFileEndsOnTheFirstFrameWithScoreZero) {
    for (const ModeInfo& m : mode_table) {
        SCOPED_TRACE(m.id);
        play(m.bestreplay, "", m.arena);
        h.step();
        EXPECT_EQ(h.world.screen(), m.results);
        EXPECT_EQ(h.world.run.score, 0);
    }
}

TEST_F(Playback, APauseConsumesNoRecordHoldsTheShipAndTheOverlayBlinksOn) {
    play("endhsreplay.txt", "90\n90\n7\n4\n4\n90\n90\n7\n5\n5\n");
    h.step();
    const player& ship = h.only<player>();
    const Num y = ship.y;
    h.step(Frame().release(Key::backspace));
    ASSERT_EQ(h.world.run.pause, 1);
    replayindicator& overlay = h.only<replayindicator>();
    std::vector<double> shown;
    for (int i = 0; i < 70; ++i) {
        h.step();
        shown.push_back(overlay.opacity.raw());
    }
    EXPECT_EQ(h.world.run.pause, 1);
    EXPECT_EQ(h.world.run.stepx, 4);
    EXPECT_EQ(ship.y, y);  // held where the pause found it
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 0.6), 31);
    h.step(Frame().pad_press(PadButton::start));  // the pause lifts: the next record
    EXPECT_EQ(h.world.run.stepx, 5);
}

TEST_F(Playback, TheOverlayIsHiddenThirtyFramesThenShownAndHiddenThirtyOneEach) {
    play("endhsreplay.txt", still_records(200));
    const replayindicator& overlay = h.only<replayindicator>();
    std::string seen;
    for (int i = 0; i < 123; ++i) {
        h.step();
        seen += overlay.opacity == 0 ? '.' : '#';
    }
    EXPECT_EQ(seen, std::string(30, '.') + std::string(31, '#') + std::string(31, '.') + std::string(31, '#'));
    const DrawCall* drawn = nullptr;
    for (const auto& c : h.canvas.calls)
        if (c.name == "replay_badge") drawn = &c;
    ASSERT_NE(drawn, nullptr);
    EXPECT_DOUBLE_EQ(drawn->x, h.world.view.x + h.world.view.w / 2);
    EXPECT_DOUBLE_EQ(drawn->y, h.world.view.y + h.world.view.h - 128);
}

// Records that no run can make end the playback on their own frame, as a 0 does; none
// reaches a table index.
TEST_F(Playback, ARecordNoRunCanMakeEndsPlaybackOnItsFrame) {
    const std::string good = "0\n0\n0\n5\n5\n";
    for (const std::string bad : {"0\n0\n0\n0\n5\n", "0\n0\n0\n101\n5\n", "0\n0\n0\n5.5\n5\n",
                                  "0\n0\n0\n-3\n5\n", "0\n0\n0\n5\n100\n", "0\n0\n0\n5\n0\n",
                                  "nan\n0\n0\n5\n5\n", "0\ninf\n0\n5\n5\n", "0\n0\n-inf\n5\n5\n",
                                  "0\n0\n0\nabc\n5\n", "0\n0\n0\n\n5\n",
                                  "0\n0\n0\n1e308\n5\n"}) {
        SCOPED_TRACE(bad);
        for (const ModeInfo& m : mode_table) {
            play(m.bestreplay, good + bad + good, m.arena);
            h.step();
            ASSERT_EQ(h.world.screen(), m.arena);
            h.step();
            EXPECT_EQ(h.world.screen(), m.results);
        }
    }
}

TEST_F(Playback, ARecordWithAZeroWalkEndsPlaybackWhateverFollows) {
    play("endhsreplay.txt", "0\n0\n0\n0\n0\n" + still_records(10));
    h.step();
    EXPECT_EQ(h.world.screen(), Screen::gameover);
}

TEST_F(Playback, NumbersWithFractionsAndTrailingTextReadAsWritten) {
    play("endhsreplay.txt", "12.25 degrees\n 33.5\n6.44\n7\n9\r\n");
    h.step();
    const player& ship = h.only<player>();
    EXPECT_EQ(ship.image_angle.raw(), 12.25);
    EXPECT_EQ(Num(ship.direction).raw(), 33.5);
    EXPECT_EQ(ship.speed.raw(), 6.44);
    EXPECT_EQ(h.world.run.stepy, 9);
}

// The record is what moves the ship: neither the rounding of the ship's step nor a stick
// or key touched while watching changes the recorded path.
TEST_F(Playback, TheShipFliesTheRecordAsItStandsWhateverTheViewerTouches) {
    play("endhsreplay.txt", "33.7\n33.7\n6.44\n4\n6\n");
    const player& ship = h.only<player>();
    const Num x = ship.x, y = ship.y;
    h.step(Frame().stick(-0.9, 0.9).hold({Key::left}));
    EXPECT_EQ(ship.speed.raw(), 6.44);
    EXPECT_EQ(Num(ship.direction).raw(), 33.7);
    EXPECT_EQ(ship.image_angle.raw(), 33.7);
    const double a = 33.7 * std::numbers::pi / 180;
    EXPECT_DOUBLE_EQ(ship.x.raw(), (x + Num(6.44 * std::cos(a))).raw());
    EXPECT_DOUBLE_EQ(ship.y.raw(), (y - Num(6.44 * std::sin(a))).raw());
}

// A line of any length is passed over as it is read, not taken in whole; only its start
// can hold the number.
TEST_F(Playback, AnEndlessLineIsReadPastAndTheRecordsAfterItHold) {
    play("endhsreplay.txt", std::string(8'000'000, '7') + "x\n0\n0\n5\n9\n" + still_records(1));
    h.step();
    EXPECT_EQ(h.world.screen(), Screen::game);
    EXPECT_EQ(h.world.run.stepx, 5);
    EXPECT_EQ(h.world.run.stepy, 9);
    h.step();
    EXPECT_EQ(h.world.run.stepx, 1);
}

TEST_F(Playback, RestartPlaysTheFileAgainTheBackButtonReturnsToTheTheatreAndBGoesToTheMenu) {
    play("endhsreplay.txt", still_records(2));
    h.step(3);
    ASSERT_EQ(h.world.screen(), Screen::gameover);
    h.step(Frame().pad_press(PadButton::a));  // score 0: the tally is done, A plays again
    ASSERT_EQ(h.world.screen(), Screen::game);
    EXPECT_EQ(h.world.app.replaying, 1);
    h.step(3);
    ASSERT_EQ(h.world.screen(), Screen::gameover);
    h.step();  // the back button takes its place at the bottom
    click<menu>(h);
    EXPECT_EQ(h.world.screen(), Screen::replays);
    EXPECT_EQ(h.world.app.replaying, 0);

    play("endhsreplay.txt", still_records(2));
    h.step(3);
    h.step(Frame().pad_press(PadButton::b));
    ASSERT_EQ(h.world.screen(), Screen::menu);
    EXPECT_EQ(h.world.app.replaying, 0);  // the menu's flag reset
}

TEST_F(Playback, TheInGameMenuButtonLeavesThePlaybackForGood) {
    play("endhsreplay.txt", still_records(50));
    h.step(2);
    h.step(Frame().release(Key::backspace));
    h.step();
    const menuingame& b = h.only<menuingame>();
    const double sx = b.x.raw() + 4, sy = b.y.raw() + 4;
    h.step(at_screen(h, sx, sy).touch_down());
    h.step(at_screen(h, sx, sy).touch_up());
    EXPECT_EQ(h.world.screen(), Screen::menu);
    EXPECT_EQ(h.world.app.replaying, 0);
}

// ---- the exit button

struct EscapeCase {
    const char* name;
    double replaying, tilt;
    bool present;
    Screen leads_to;
};

class ExitButton : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(ExitButton, StandsAtTheLowerRightOfTheViewAndLeadsOutOfTheRun) {
    const EscapeCase& c = GetParam();
    Harness h(PlatformKind::android);
    h.boot();
    write_file(h, "endhsreplay.txt", still_records(100));
    h.world.app.tilt = c.tilt;
    h.world.app.replaying = c.replaying;
    h.enter(Screen::game);
    h.step();
    ASSERT_EQ(h.world.exists<replayescape>(), c.present);
    if (!c.present) return;
    const replayescape& b = h.only<replayescape>();
    const ViewRect& v = h.world.view;
    EXPECT_DOUBLE_EQ(b.x.raw(), v.x + v.w - 76);
    EXPECT_DOUBLE_EQ(b.y.raw(), v.y + v.h - 80);
    h.audio.play_music("music_endless", true);
    const double sx = b.x.raw() + 10, sy = b.y.raw() + 10;
    h.step(at_screen(h, sx, sy).touch_down());
    EXPECT_EQ(b.image_index, 1);
    h.audio.log.clear();
    h.step(at_screen(h, sx, sy).touch_up());
    EXPECT_EQ(h.world.screen(), c.leads_to);
    // The run's music stops; the Theatre then starts the menu's.
    ASSERT_FALSE(h.audio.log.empty());
    EXPECT_EQ(h.audio.log.front(), "stop");
    EXPECT_NE(h.audio.music, "music_endless");
    EXPECT_EQ(h.world.app.replaying, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExitButton,
    ::testing::Values(EscapeCase{"run_stick", 0, 1, true, Screen::menu},
                      EscapeCase{"run_pad", 0, 0, false, Screen::menu},
                      EscapeCase{"playback_stick", 1, 1, true, Screen::menu},
                      EscapeCase{"playback_pad", 1, 0, true, Screen::replays}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(ExitButtonPress, SlidingOffDisarmsIt) {
    Harness h(PlatformKind::android);
    h.boot();
    h.enter(Screen::game);
    h.step();
    const replayescape& b = h.only<replayescape>();
    const double sx = b.x.raw() + 10, sy = b.y.raw() + 10;
    h.step(at_screen(h, sx, sy).touch_down());
    h.step(at_screen(h, sx - 200, sy).touch_held());
    EXPECT_EQ(b.image_index, 0);
    h.step(at_screen(h, sx, sy).touch_up());
    EXPECT_EQ(h.world.screen(), Screen::game);
}

// ---- recording

TEST(Recording, OneRecordPerUnpausedFrameInTheModesLastRunFile) {
    for (const ModeInfo& m : mode_table) {
        SCOPED_TRACE(m.id);
        Harness h;
        h.boot();
        write_file(h, m.lastreplay, "old content that must go\n");
        h.world.goto_screen(m.arena);
        h.step();
        h.step(Frame().stick(0.21, 0.13), 10);
        h.step(Frame().release(Key::backspace));
        h.step(5);  // paused: nothing written
        h.step(Frame().pad_press(PadButton::start));
        h.step(Frame().stick(-0.3, 0.05), 3);
        ASSERT_TRUE(h.world.app.replay.writing());
        // Left through the menu: the flag reset closes the partial file.
        h.world.goto_screen(Screen::menu);
        h.step();
        EXPECT_FALSE(h.world.app.replay);
        const std::string text = read_all(h.dir.path() / m.lastreplay);
        // Ten steered frames, the frame whose Start lifts the pause, three more and the
        // frame that asked for the menu; not the six paused ones.
        EXPECT_EQ(lines_of(text), 5 * (10 + 1 + 3 + 1));
        EXPECT_EQ(text.find("old"), std::string::npos);
    }
}

TEST(Recording, NumbersReadBackExactlyFractionsIncluded) {
    TempDir d;
    FileStorage s(d.str());
    const double values[] = {6.44, 28 * 0.21, 33.690067525979785, -0.0, 1e-7, 359.99999999999994, 7, 100};
    {
        auto w = s.open_write("endreplay.txt");
        for (double v : values) w->write_number_line(v);
        w->close();
    }
    auto r = s.open_read("endreplay.txt");
    for (double v : values) EXPECT_EQ(r->read_number_line(), v);
    EXPECT_EQ(r->read_number_line(), 0);
    EXPECT_TRUE(r->at_end());
}

TEST(Recording, AGameOverClosesTheFileAndANewBestCopiesItOver) {
    Harness h;
    h.boot();
    h.world.goto_screen(Screen::game);
    h.step();
    h.step(30);
    h.world.run.score = 120;
    h.world.goto_screen(Screen::gameover);
    h.step();
    EXPECT_FALSE(h.world.app.replay);
    const std::string last = read_all(h.dir.path() / "endreplay.txt");
    EXPECT_EQ(lines_of(last), 5 * 31);
    EXPECT_EQ(read_all(h.dir.path() / "endhsreplay.txt"), last);
    EXPECT_FALSE(std::filesystem::exists(h.dir.path() / "endhsreplay.txt.tmp"));
    // A lower score the next time: the best run stays.
    h.world.goto_screen(Screen::game);
    h.step(10);
    h.world.run.score = 50;
    h.world.goto_screen(Screen::gameover);
    h.step();
    EXPECT_EQ(read_all(h.dir.path() / "endhsreplay.txt"), last);
    EXPECT_NE(read_all(h.dir.path() / "endreplay.txt"), last);
}

TEST(Recording, ABrokenCopyLeavesTheOldBestRunWhole) {
    Harness h;
    h.boot();
    write_file(h, "endhsreplay.txt", still_records(4));
    h.world.goto_screen(Screen::game);
    h.step(20);
    h.world.app.replay.close();
    for (auto fault : {FileStorage::Step::write, FileStorage::Step::fsync, FileStorage::Step::rename}) {
        h.storage.inject = [fault](FileStorage::Step s) { return s == fault ? EIO : 0; };
        EXPECT_FALSE(h.storage.copy("endreplay.txt", "endhsreplay.txt"));
        EXPECT_EQ(read_all(h.dir.path() / "endhsreplay.txt"), still_records(4));
        EXPECT_FALSE(std::filesystem::exists(h.dir.path() / "endhsreplay.txt.tmp"));
    }
}

TEST(Recording, APlaybackRecordsNothing) {
    Harness h;
    h.boot();
    write_file(h, "endreplay.txt", still_records(5));
    h.world.app.replaying = 1;
    h.world.app.replayrecent = 1;
    h.enter(Screen::game);
    EXPECT_FALSE(h.world.exists<replayrecorder>());
    h.step(7);
    EXPECT_EQ(read_all(h.dir.path() / "endreplay.txt"), still_records(5));
}

// ---- determinism: a recorded run played back ends the same

struct Outcome {
    std::int64_t frames = 0;
    Num score, multiplier;
    std::int64_t kills = 0;
};

// Steers by the stick toward the nearest bomb or orb (fractional speeds and headings, as a
// real stick gives), with stretches of arrow keys, so the run meets bombs and hazards.
Frame scripted(World& w, int i) {
    Frame f;
    const player* ship = w.first<player>();
    if ((i / 120) % 5 == 4 || !ship) {
        f.hold({(i / 30) % 2 ? Key::left : Key::up});
        return f;
    }
    // Round the arena on a wide loop, which the hazards, chasing where the ship was, never
    // catch; across to a bomb or orb when one lies close.
    const double cx = ship->x.raw() - 1040, cy = (ship->y.raw() - 656) * 1.8;
    const double around = std::atan2(-cy, cx) * 180 / std::numbers::pi;
    const double radius = std::hypot(cx, cy);
    double a = around + 90 + (radius > 330 ? 25 : radius < 250 ? -25 : 0);
    Instance* target = w.nearest<bomb>(ship->x, ship->y);
    if (!target) target = w.nearest<pacbomb>(ship->x, ship->y);
    if (target && point_distance(ship->x, ship->y, target->x, target->y) < 160)
        a = point_direction(ship->x, ship->y, target->x, target->y).raw();
    a += (i % 7) * 0.37;
    const double r = a * std::numbers::pi / 180;
    f.stick(0.3 * std::cos(r), -0.3 * std::sin(r));
    return f;
}

Outcome record_run(const ModeInfo& m, Harness& h, unsigned seed) {
    h.boot();
    h.world.random.seed(seed);
    h.world.goto_screen(m.arena);
    h.step();
    Outcome o;
    h.world.create<killcounter>(0, 0, o.kills);
    int i = 0;
    while (h.world.screen() == m.arena && i < 20000) {
        h.step(scripted(h.world, i++));
        o.frames += 1;
    }
    o.score = h.world.run.score;
    o.multiplier = h.world.run.multiplier;
    return o;
}

TEST(Determinism, ARecordedRunPlaysBackToTheSameEndInEveryMode) {
    for (const ModeInfo& m : mode_table) {
        for (unsigned seed : {7u, 11u}) {
            SCOPED_TRACE(std::string(m.id) + " seed " + std::to_string(seed));
            Harness h;
            const Outcome run = record_run(m, h, seed);
            ASSERT_EQ(h.world.screen(), m.results);
            EXPECT_GT(run.score, 0);
            const auto played = run_replay((h.dir.path() / m.lastreplay).string(), m, PlatformKind::linux);
            ASSERT_TRUE(played);
            EXPECT_EQ(played->frames, run.frames);
            EXPECT_EQ(played->score, run.score);
            EXPECT_EQ(played->multiplier, run.multiplier);
            EXPECT_EQ(played->kills, run.kills);
            EXPECT_NE(played->ended, "replay_end");  // it ended as the run did
        }
    }
}

TEST(PlaybackRecords, APlaybackCountsNoPlayWritesNoStatisticAndCopiesAndPostsNothing) {
    for (const ModeInfo& m : mode_table) {
        SCOPED_TRACE(m.id);
        OnlineDoubles online;
        Harness h;
        online.wire(h.world);
        const Outcome run = record_run(m, h, 11);
        ASSERT_GT(run.score, 0);
        ASSERT_EQ(online.http.sent.size(), 1u);  // the recorded run was a first best
        std::filesystem::copy_file(h.dir.path() / m.lastreplay, h.dir.path() / m.bestreplay,
                                   std::filesystem::copy_options::overwrite_existing);
        const std::string best = read_all(h.dir.path() / m.bestreplay);
        write_file(h, m.lastreplay, still_records(2));
        h.save(m.best_key, 0);  // so that the playback beats the stored best
        const std::vector<std::string_view> counts = {m.plays_key, "bombs", "enemieskilled", "lifetimenorm",
                                                      "multipliers", "pointseaten", "cleanpacpoints",
                                                      "lifetimepacs", "averagepointseaten"};
        std::vector<Num> before;
        for (const auto key : counts) before.push_back(h.saved(key));

        h.world.app.replaying = 1;
        h.world.app.replayrecent = 0;
        h.enter(m.arena);
        while (h.world.screen() == m.arena) h.step();
        for (std::size_t k = 0; k < counts.size(); ++k) EXPECT_EQ(h.saved(counts[k]), before[k]) << counts[k];
        ASSERT_EQ(h.world.screen(), m.results);
        EXPECT_EQ(h.world.run.score, run.score);
        EXPECT_EQ(h.saved(m.best_key), run.score);  // stored as for any run
        EXPECT_EQ(read_all(h.dir.path() / m.bestreplay), best);
        EXPECT_EQ(read_all(h.dir.path() / m.lastreplay), still_records(2));  // copied nothing
        EXPECT_EQ(online.http.sent.size(), 1u);  // posted nothing
    }
}

// A tap on the dead ship leaves for the result screen at once, which no record holds: the
// file runs out on a dead ship, and the runner tells that death from a file cut short.
TEST(Determinism, ADeathCutShortByATapPlaysBackToTheSameEnd) {
    for (const Mode mode : {Mode::endless, Mode::pacifism}) {
        const ModeInfo& m = mode_info(mode);
        SCOPED_TRACE(m.id);
        Harness h;
        h.boot();
        h.world.random.seed(7);
        h.world.goto_screen(m.arena);
        h.step();
        Outcome run;
        h.world.create<killcounter>(0, 0, run.kills);
        int i = 0, dead_frames = 0;
        while (h.world.screen() == m.arena && i < 20000) {
            const player* ship = h.world.first<player>();
            const bool dead = ship && ship->died.on();
            dead_frames += dead ? 1 : 0;
            h.step(dead_frames == 5 ? Frame().pointer(500, 300).touch_down() : scripted(h.world, i));
            ++i;
            run.frames += 1;
        }
        ASSERT_EQ(dead_frames, 5);  // the tap, not the countdown, ended the run
        ASSERT_EQ(h.world.screen(), m.results);
        const auto played = run_replay((h.dir.path() / m.lastreplay).string(), m, PlatformKind::linux);
        ASSERT_TRUE(played);
        EXPECT_EQ(played->ended, "death");
        EXPECT_EQ(played->frames, run.frames);
        EXPECT_EQ(played->score, h.world.run.score);
        EXPECT_EQ(played->kills, run.kills);
    }
}

// Paused by Backspace and resumed by two taps, again and again: the paused frames hold no
// record, and the playback still ends as the run did. (The other ways to pause follow.)
TEST(Determinism, ARunWithPausesPlaysBackToTheSameEnd) {
    for (const ModeInfo& m : mode_table) {
        SCOPED_TRACE(m.id);
        Harness h;
        h.boot();
        h.world.random.seed(11);
        h.world.goto_screen(m.arena);
        h.step();
        Outcome run;
        h.world.create<killcounter>(0, 0, run.kills);
        int i = 0;
        while (h.world.screen() == m.arena && i < 20000) {
            Frame f = scripted(h.world, i);
            const int t = i % 200;
            if (t == 100) f = Frame().release(Key::backspace);
            else if (t == 110 || t == 114) f = Frame().pointer(500, 300).touch_down();
            else if (t == 111 || t == 115) f = Frame().pointer(500, 300).touch_up();
            else if (t > 100 && t < 116) f = Frame();
            h.step(f);
            ++i;
            run.frames += h.world.run.pause.on() ? 0 : 1;
        }
        EXPECT_GT(i, run.frames);  // some frames were paused
        run.score = h.world.run.score;
        run.multiplier = h.world.run.multiplier;
        const auto played = run_replay((h.dir.path() / m.lastreplay).string(), m, PlatformKind::linux);
        ASSERT_TRUE(played);
        EXPECT_EQ(played->score, run.score);
        EXPECT_EQ(played->multiplier, run.multiplier);
        EXPECT_EQ(played->kills, run.kills);
        EXPECT_EQ(played->frames, run.frames);
    }
}

// Paused and resumed again and again, by each of the ways a player has: the paused frames
// hold no record, and the playback still ends as the run did. A frame must be wholly paused
// or wholly not, as the playback (which holds no paused frame) plays it: a Start that the
// run controllers and the Pacifism spawners, standing before the ship, stepped through
// unpaused; a pickup that turned, or a hazard group let out, while paused; a parked speed
// given back from before the pause: each made a playback drift from its run.
struct PauseWay {
    const char* name;
    bool start_pauses;  // else Backspace
    bool start_resumes;  // else two taps
};

class DeterminismPaused : public ::testing::TestWithParam<PauseWay> {};

TEST_P(DeterminismPaused, ARunWithPausesPlaysBackToTheSameEnd) {
    const PauseWay& way = GetParam();
    for (const ModeInfo& m : mode_table) {
        // Seeds 3 and 13 met a hazard, a pickup or a dying hazard's last frame in the frame
        // a pause began, and a pulled pickup flying on through the pause; in Rush, seeds 5
        // and 20 had a blast catch a hazard there.
        std::vector<unsigned> seeds = {11u, 7u, 3u, 13u};
        if (m.mode == Mode::rush) seeds.insert(seeds.end(), {5u, 20u});
        for (unsigned seed : seeds) {
            SCOPED_TRACE(std::string(m.id) + " seed " + std::to_string(seed));
            Harness h;
            h.boot();
            h.world.random.seed(seed);
            h.world.goto_screen(m.arena);
            h.step();
            Outcome run;
            h.world.create<killcounter>(0, 0, run.kills);
            int i = 0;
            while (h.world.screen() == m.arena && i < 20000) {
                // Every pause and resume falls at another point of the orb clock's count.
                const int t = i % 197;
                Frame f = scripted(h.world, i);
                // A tap on a dead ship cuts its countdown short, which no record holds: the
                // playback would run the countdown out. The taps wait for a live ship.
                const player* ship = h.world.first<player>();
                const bool alive = ship && !ship->died.on();
                if (t == 100) {
                    f = way.start_pauses ? Frame(f).pad_press(PadButton::start) : Frame().release(Key::backspace);
                } else if (way.start_resumes && t == 110) {
                    f = Frame(f).pad_press(PadButton::start);
                } else if (!way.start_resumes && alive && (t == 110 || t == 114)) {
                    f = Frame().pointer(500, 300).touch_down();
                } else if (!way.start_resumes && (t == 111 || t == 115)) {
                    f = Frame().pointer(500, 300).touch_up();
                } else if (t > 100 && t < (way.start_resumes ? 110 : 116)) {
                    f = Frame();
                }
                h.step(f);
                ++i;
                run.frames += h.world.run.pause.on() ? 0 : 1;
            }
            EXPECT_GT(i, run.frames);  // some frames were paused
            run.score = h.world.run.score;
            run.multiplier = h.world.run.multiplier;
            // Resumed by taps, the Endless ship of seed 13 meets a hazard before its first
            // bomb; such a run must still play back to its end, frame for frame.
            if (m.mode != Mode::endless || seed != 13u) {
                EXPECT_GT(run.score, 0);
            }
            const auto played = run_replay((h.dir.path() / m.lastreplay).string(), m, PlatformKind::linux);
            ASSERT_TRUE(played);
            EXPECT_EQ(played->score, run.score);
            EXPECT_EQ(played->multiplier, run.multiplier);
            EXPECT_EQ(played->kills, run.kills);
            EXPECT_EQ(played->frames, run.frames);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, DeterminismPaused,
                         ::testing::Values(PauseWay{"backspace_then_taps", false, false}, PauseWay{"start_then_start", true, true},
                                           PauseWay{"backspace_then_start", false, true},
                                           PauseWay{"start_then_taps", true, false}),
                         [](const auto& c) { return std::string(c.param.name); });


// ---- golden files: recorded once, they pin how today's rules play them

TEST(Golden, EachModesFilePlaysToItsPinnedResult) {
    const std::filesystem::path dir = std::filesystem::path(QUORVEX_SOURCE_DIR) / "tests" / "golden";
    for (const ModeInfo& m : mode_table) {
        SCOPED_TRACE(m.id);
        const auto file = dir / (std::string(m.id) + ".replay");
        std::string expected = read_all(dir / (std::string(m.id) + ".json"));
        while (!expected.empty() && expected.back() == '\n') expected.pop_back();
        ASSERT_FALSE(expected.empty());
        const auto played = run_replay(file.string(), m, PlatformKind::linux);
        ASSERT_TRUE(played);
        EXPECT_EQ(to_json(*played), expected);
    }
}

// ---- the runner's command line

TEST(ReplayCommand, PrintsOneLineOfJsonOrOneLineOfComplaint) {
    TempDir d;
    const auto path = d.path() / "run.txt";
    std::ofstream(path) << still_records(3);
    struct Case {
        std::string file, mode;
        int code;
        std::string out, err;
    };
    const Case cases[] = {
        {path.string(), "endless", 0,
         R"({"mode":"endless","frames":4,"score":0,"multiplier":1,"kills":0,"ended":"replay_end"})" "\n", ""},
        {path.string(), "rush", 0,
         R"({"mode":"rush","frames":4,"score":0,"multiplier":1,"kills":0,"ended":"replay_end"})" "\n", ""},
        {(d.path() / "absent.txt").string(), "endless", 2, "",
         "quorvex: cannot read the replay file " + (d.path() / "absent.txt").string() + "\n"},
        {d.str(), "pacifism", 2, "", "quorvex: cannot read the replay file " + d.str() + "\n"},
        {path.string(), "arcade", 2, "", "quorvex: unknown mode: arcade (endless, rush or pacifism)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.mode);
        std::ostringstream out, err;
        EXPECT_EQ(replay_command(c.file, c.mode, PlatformKind::linux, out, err), c.code);
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), c.err);
    }
}

TEST(CommandLineParse, TakesTheReplayOptionsAndRefusesAnythingElse) {
    struct Case {
        std::vector<std::string_view> args;
        std::string error;
        std::optional<std::string> replay, mode;
    };
    const Case cases[] = {
        {{}, "", std::nullopt, std::nullopt},
        {{"--replay", "a.txt", "--mode", "rush"}, "", "a.txt", "rush"},
        {{"--mode=pacifism", "--replay=b c.txt"}, "", "b c.txt", "pacifism"},
        {{"--replay", "a.txt"}, "--replay needs --mode endless|rush|pacifism", {}, {}},
        {{"--mode", "rush"}, "--mode goes with --replay FILE", {}, {}},
        {{"--replay", "a.txt", "--mode", "zen"}, "unknown mode: zen (endless, rush or pacifism)", {}, {}},
        {{"--replay"}, "--replay needs a value", {}, {}},
        {{"--fast"}, "unknown option: --fast", {}, {}},
        {{"run.txt"}, "unknown option: run.txt", {}, {}},
        // Asking for help never fails, whatever else the line holds.
        {{"--help", "--mode", "zen"}, "", std::nullopt, "zen"},
        {{"--version", "--bogus"}, "unknown option: --bogus", {}, {}},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine p = parse_command_line(std::span<const std::string_view>(c.args));
        EXPECT_EQ(p.error, c.error);
        if (c.error.empty()) {
            EXPECT_EQ(p.options.replay, c.replay);
            EXPECT_EQ(p.options.mode, c.mode);
        }
    }
    const std::string_view help[] = {"-h"}, version[] = {"--version"};
    EXPECT_TRUE(parse_command_line(std::span<const std::string_view>(help)).options.help);
    EXPECT_TRUE(parse_command_line(std::span<const std::string_view>(version)).options.version);
}

}  // namespace
}  // namespace quorvex::testing
