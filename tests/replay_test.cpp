// Replays: every run records itself, the Theatre plays the six files back, a playback ends
// where its file does, and the headless runner reproduces a recorded run exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "app/command_line.h"
#include "runner/replay_runner.h"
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
#include "platform/posix/line_reader.h"
#include "records/replayrecorder.h"
#include "replay_walk.h"

namespace quorvex::testing {
namespace {

void write_file(Harness& h, std::string_view name, const std::string& content) {
    std::ofstream(h.dir.path() / name, std::ios::binary) << content;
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
    // A pipe, with nobody writing to it, would hang the opening.
    ASSERT_EQ(::mkfifo((h.dir.path() / "pachsreplay.txt").c_str(), 0600), 0);
    h.step(70);
    press<pacplayhs>();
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
        // Each file holds an image angle of its own, so the ship shows which file it read.
        write_file(h, c.file, record_lines(10 + k, 0, 0, walk_at(0)));
        (this->*c.press)();
        ASSERT_EQ(h.world.screen(), c.arena);
        EXPECT_EQ(h.world.app.replaying, 1);
        EXPECT_EQ(h.world.app.replayrecent, c.recent);
        h.step();
        EXPECT_EQ(h.only<player>().image_angle, 10 + k);
        EXPECT_EQ(h.world.run.stepx, walk_at(0).stepx);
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
    write_file(h, "rushreplay.txt", record_lines(11, 0, 0, walk_at(0)));
    write_file(h, "rushhsreplay.txt", record_lines(22, 0, 0, walk_at(0)));
    press<rushplayrecent>();
    h.step();
    ASSERT_EQ(h.only<player>().image_angle, 11);
    h.step(Frame().release(Key::escape));
    ASSERT_EQ(h.world.screen(), Screen::replays);
    h.step();
    press<rushplayhs>();
    h.step();
    EXPECT_EQ(h.only<player>().image_angle, 22);
}

// A record no ship could make ends the playback as the end of its file does: the mode's
// result screen opens on its frame, with the walk read as the 0 that ends a file.
TEST_F(Theatre, ARecordNoShipCouldMakeEndsThePlaybackOnTheResultScreen) {
    const std::string two = record_lines(90, 90, 7, walk_at(0)) + record_lines(90, 90, 7, walk_at(1));
    const WalkStep third = walk_at(2);
    struct Case {
        std::string name, bad;
    };
    const Case cases[] = {
        {"speed 8", record_lines(90, 90, 8, third)},
        {"direction 400", record_lines(90, 400, 7, third)},
        {"a walk that jumps", record_lines(90, 90, 7, {walk_at(1).stepx + 5, third.stepy})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The frames after the bad one would fly the ship on down the arena.
        write_file(h, "endhsreplay.txt", two + c.bad + record_lines(270, 270, 7, walk_at(3)));
        press<endplayhs>();
        ASSERT_EQ(h.world.screen(), Screen::game);
        h.step(2);
        ASSERT_EQ(h.world.screen(), Screen::game);
        ASSERT_EQ(h.world.run.stepx, walk_at(1).stepx);
        h.step();
        EXPECT_EQ(h.world.screen(), Screen::gameover);
        EXPECT_EQ(h.world.run.stepx, 0);
        h.step();
        EXPECT_EQ(h.world.run.score, 0);
        // The result screen's back button leads back to the Theatre, as after any playback.
        click<menu>(h);
        ASSERT_EQ(h.world.screen(), Screen::replays);
        h.step();
    }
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

TEST_F(Theatre, GamepadBLeadsToTheMenuWhereverTheFrameStands) {
    h.step(Frame().press(Key::right));  // framed: "Last" of Endless
    h.step(Frame().pad_press(PadButton::b));
    EXPECT_EQ(h.world.screen(), Screen::menu);
    EXPECT_EQ(h.world.app.replaying, 0);
    // The frame hidden, B leads there just the same.
    h.world.goto_screen(Screen::replays);
    h.step();
    ASSERT_FALSE(h.only<theatrefocus>().shown);
    h.step(Frame().pad_press(PadButton::b));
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
    EXPECT_EQ(h.world.run.stepx, walk_at(2).stepx);
    EXPECT_EQ(h.world.run.stepy, walk_at(2).stepy);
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
    play("endhsreplay.txt", record_lines(90, 90, 7, walk_at(0)) + record_lines(90, 90, 7, walk_at(1)));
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
    EXPECT_EQ(h.world.run.stepx, walk_at(0).stepx);
    EXPECT_EQ(ship.y, y);  // held where the pause found it
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 0.6), 31);
    h.step(Frame().pad_press(PadButton::start));  // the pause lifts: the next record
    EXPECT_EQ(h.world.run.stepx, walk_at(1).stepx);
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
    // Each bad record is the honest second record with one value spoilt.
    const std::string x = number_line(walk_at(1).stepx), y = number_line(walk_at(1).stepy);
    for (const std::string& bad : {"0\n0\n0\n0\n" + y, "0\n0\n0\n101\n" + y, "0\n0\n0\n5.5\n" + y,
                                  "0\n0\n0\n-3\n" + y, "0\n0\n0\n" + x + "100\n", "0\n0\n0\n" + x + "0\n",
                                  "nan\n0\n0\n" + x + y, "0\ninf\n0\n" + x + y, "0\n0\n-inf\n" + x + y,
                                  "0\n0\n0\nabc\n" + y, "0\n0\n0\n\n" + y,
                                  "0\n0\n0\n1e308\n" + y}) {
        SCOPED_TRACE(bad);
        for (const ModeInfo& m : mode_table) {
            play(m.bestreplay, still_records(1) + bad + still_records(1, 2), m.arena);
            h.step();
            ASSERT_EQ(h.world.screen(), m.arena);
            h.step();
            EXPECT_EQ(h.world.screen(), m.results);
        }
    }
}

// A pipe put in the file's place after the Theatre looked is not opened: the playback ends
// on its first frame, as with an empty file.
TEST_F(Playback, APipeInTheFilesPlaceEndsThePlaybackOnTheFirstFrame) {
    h.boot();
    ASSERT_EQ(::mkfifo((h.dir.path() / "rushhsreplay.txt").c_str(), 0600), 0);
    h.world.app.replaying = 1;
    h.world.app.replayrecent = 0;
    h.enter(Screen::rushgame);
    h.step();
    EXPECT_EQ(h.world.screen(), Screen::rushgameover);
}

TEST_F(Playback, ARecordWithAZeroWalkEndsPlaybackWhateverFollows) {
    play("endhsreplay.txt", "0\n0\n0\n0\n0\n" + still_records(10));
    h.step();
    EXPECT_EQ(h.world.screen(), Screen::gameover);
}

TEST_F(Playback, NumbersWithFractionsAndTrailingTextReadAsWritten) {
    play("endhsreplay.txt", "12.25 degrees\n 33.5\n6.44\n4\n6\r\n");
    h.step();
    const player& ship = h.only<player>();
    EXPECT_EQ(ship.image_angle.raw(), 12.25);
    EXPECT_EQ(Num(ship.direction).raw(), 33.5);
    EXPECT_EQ(ship.speed.raw(), 6.44);
    EXPECT_EQ(h.world.run.stepy, 6);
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

// A line may hold text after its number, up to a bound; a longer line is no line of a
// replay, and the playback ends on its frame without reading on through the file.
TEST_F(Playback, ALineLongerThanTheBoundEndsThePlaybackOnItsFrame) {
    const std::size_t bound = LineReader::max_line;
    struct Case {
        std::string line;
        bool plays;
    };
    const Case cases[] = {
        {"33" + std::string(bound - 2, 'x'), true},
        {"33" + std::string(bound - 3, ' ') + "\r", true},
        {"33" + std::string(bound - 1, 'x'), false},
        {std::string(8'000'000, '7'), false},
        {std::string(bound + 1, '\0'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.size());
        play("endhsreplay.txt", still_records(1) + c.line + "\n0\n0\n" + walk_lines(walk_at(1)) + still_records(1, 2));
        h.step();
        ASSERT_EQ(h.world.run.stepx, walk_at(0).stepx);
        h.step();
        if (c.plays) {
            EXPECT_EQ(h.world.screen(), Screen::game);
            EXPECT_EQ(h.only<player>().image_angle, 33);
            EXPECT_EQ(h.world.run.stepx, walk_at(1).stepx);
            EXPECT_EQ(h.world.run.stepy, walk_at(1).stepy);
            h.step();
            EXPECT_EQ(h.world.run.stepx, walk_at(2).stepx);
        } else {
            EXPECT_EQ(h.world.screen(), Screen::gameover);
        }
    }
}

// However long the line, one read looks through no more of the file than the bound (and
// the byte that passes it); the reads after it look at nothing.
TEST(LineReading, OneReadScansNoFurtherThanTheBound) {
    TempDir d;
    const auto path = d.path() / "run.txt";
    std::ofstream(path, std::ios::binary) << "12.5\n" << std::string(4 * LineReader::max_line, '7') << "\n3\n";
    std::FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    LineReader r(in);
    EXPECT_EQ(r.read_number_line(), 12.5);
    EXPECT_EQ(std::ftell(in), 5);
    EXPECT_TRUE(std::isnan(r.read_number_line()));
    EXPECT_EQ(std::ftell(in), static_cast<long>(5 + LineReader::max_line + 1));
    EXPECT_TRUE(r.at_end());
    EXPECT_TRUE(std::isnan(r.read_number_line()));
    EXPECT_EQ(std::ftell(in), static_cast<long>(5 + LineReader::max_line + 1));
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

// Every way a pause can begin or end in a frame leaves the ship's step and the recorder
// agreeing on it: the walk of a run that pauses and resumes, by keys, the gamepad and the
// touch pad held through them, plays back in full.
TEST(Recording, ARunPausedAndResumedEveryWayPlaysBackInFull) {
    Harness h(PlatformKind::android);
    h.boot();
    h.world.app.tilt = 0;
    h.world.goto_screen(Screen::game);
    h.step();
    auto pad = [&](Frame f) -> Frame { return f.pointer(400, 300); };
    h.step(pad(Frame().touch_down()));
    h.step(pad(Frame().touch_held()).pointer(430, 300), 5);
    // Start pressed while the pad is held, then Backspace, then the menu button's pause.
    h.step(pad(Frame().touch_held()).pointer(430, 300).pad_press(PadButton::start));
    h.step(pad(Frame().touch_held()).pointer(430, 300), 3);
    h.step(pad(Frame().touch_held()).pointer(430, 300).release(Key::backspace));
    h.step(pad(Frame().touch_held()).pointer(430, 290), 3);
    h.step(pad(Frame().touch_up()));
    h.step(3);  // lifted: paused
    h.step(pad(Frame().touch_down()));
    h.step(pad(Frame().touch_held()).pointer(420, 320), 4);
    h.world.goto_screen(Screen::menu);
    h.step();
    const std::string text = read_all(h.dir.path() / "endreplay.txt");
    ASSERT_GT(lines_of(text), 5 * 10);
    const auto played = run_replay((h.dir.path() / "endreplay.txt").string(), mode_info(Mode::endless), PlatformKind::android);
    ASSERT_TRUE(played);
    EXPECT_EQ(played->ended, "replay_end");
    EXPECT_EQ(played->frames, lines_of(text) / 5 + 1);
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

// A tap on the dead ship, or in Rush on the ship after time-up, leaves for the result
// screen at once, which no record holds: the file runs out on the ending run, and the
// runner tells that end from a file cut short, with the run's own frames.
TEST(Determinism, AnEndCutShortByATapPlaysBackToTheSameEnd) {
    for (const ModeInfo& m : mode_table) {
        SCOPED_TRACE(m.id);
        const bool rush = m.mode == Mode::rush;
        Harness h;
        h.boot();
        h.world.random.seed(7);
        h.world.goto_screen(m.arena);
        h.step();
        Outcome run;
        h.world.create<killcounter>(0, 0, run.kills);
        int i = 0, ending_frames = 0;
        while (h.world.screen() == m.arena && i < 20000) {
            const player* ship = h.world.first<player>();
            const bool ending = rush ? h.world.run.timeup.on() : ship && ship->died.on();
            ending_frames += ending ? 1 : 0;
            h.step(ending_frames == 5 ? Frame().pointer(500, 300).touch_down() : scripted(h.world, i));
            ++i;
            run.frames += 1;
        }
        ASSERT_EQ(ending_frames, 5);  // the tap, not the countdown, ended the run
        ASSERT_EQ(h.world.screen(), m.results);
        const auto played = run_replay((h.dir.path() / m.lastreplay).string(), m, PlatformKind::linux);
        ASSERT_TRUE(played);
        EXPECT_EQ(played->ended, rush ? "time_up" : "death");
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

// ---- how the runner says a playback ended

// A file that ran out, or whose walk reads 0, is told from one whose record no run can
// make: a checker refuses the second without guessing. The frame is the one that found no
// record, or the refused one.
TEST(ReplayRunner, TellsAFileThatRanOutFromARecordItRefused) {
    const std::string two = still_records(2);
    const std::string overlong = std::string(LineReader::max_line + 1, '7') + "\n";
    // The third record's honest walk lines, for the cases that spoil another value.
    const std::string x = number_line(walk_at(2).stepx), y = number_line(walk_at(2).stepy);
    struct Case {
        std::string name, content;
        std::int64_t frames;
        std::string ended;
    };
    const Case cases[] = {
        {"empty", "", 1, "replay_end"},
        {"three records", still_records(3), 4, "replay_end"},
        {"cut in a record", two + "0\n0\n", 3, "replay_end"},
        {"a zero walk", two + "0\n0\n0\n0\n7\n" + still_records(3, 2), 3, "replay_end"},
        {"no number for the walk", two + "0\n0\n0\nabc\n" + y + still_records(3, 2), 3, "replay_end"},
        {"stepx 101", two + "0\n0\n0\n101\n" + y, 3, "bad_record"},
        {"stepx -3", two + "0\n0\n0\n-3\n" + y, 3, "bad_record"},
        {"stepx 5.5", two + "0\n0\n0\n5.5\n" + y, 3, "bad_record"},
        {"stepx 1e308", two + "0\n0\n0\n1e308\n" + y, 3, "bad_record"},
        {"stepy 0", two + "0\n0\n0\n" + x + "0\n", 3, "bad_record"},
        {"stepy 100", two + "0\n0\n0\n" + x + "100\n", 3, "bad_record"},
        {"stepy 9.25", two + "0\n0\n0\n" + x + "9.25\n", 3, "bad_record"},
        {"angle nan", two + "nan\n0\n0\n" + x + y, 3, "bad_record"},
        {"direction inf", two + "0\ninf\n0\n" + x + y, 3, "bad_record"},
        {"speed -inf", two + "0\n0\n-inf\n" + x + y, 3, "bad_record"},
        {"a first record out of range", "0\n0\n0\n" + number_line(walk_at(0).stepx) + "99.5\n" + still_records(2, 1), 1,
         "bad_record"},
        {"an overlong line", two + overlong + "0\n0\n" + x + y, 3, "bad_record"},
        {"an overlong walk line", two + "0\n0\n0\n" + overlong + y, 3, "bad_record"},
        {"an overlong last line", two + "0\n0\n0\n" + x + std::string(LineReader::max_line + 1, '5'), 3, "bad_record"},
    };
    TempDir d;
    const auto path = d.path() / "run.txt";
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        for (const ModeInfo& m : mode_table) {
            SCOPED_TRACE(c.name + " in " + std::string(m.id));
            const auto played = run_replay(path.string(), m, PlatformKind::linux);
            ASSERT_TRUE(played);
            EXPECT_EQ(played->ended, c.ended);
            EXPECT_EQ(played->frames, c.frames);
            EXPECT_EQ(played->score, 0);
        }
    }
}

// The first frame, in the first of honest_walk's runs that has one, at which `at` holds,
// with that run's records up to and including the frame after it: a file that carries
// that step of the walk.
struct WalkCut {
    std::string records;
    int frames = 0;
};
template <class At>
WalkCut cut_after(At at) {
    for (std::uint64_t seed = 1; seed < 100; ++seed) {
        const std::vector<WalkStep> walk = honest_walk(300, seed);
        for (std::size_t k = 0; k + 1 < walk.size(); ++k)
            if (at(walk[k]))
                return {still_records_of({walk.begin(), walk.begin() + static_cast<long>(k) + 2}), static_cast<int>(k) + 2};
    }
    return {};
}

// A record no ship could make: a speed beyond the steering's 7 or below 0, a direction
// outside [0, 360), a motion into a wall the border rule would have turned, a walk that is
// not one coin step on. Each ends the playback on its own frame, as the runner's
// "bad_record"; the same values a ship can make play on to the end of the file.
TEST(ReplayRunner, RefusesAMotionOrWalkNoShipCouldMakeAndPlaysTheHonestOnes) {
    const std::string two = still_records(2);
    const WalkStep before = walk_at(1), third = walk_at(2);
    auto moving = [&](double direction, double speed) { return two + record_lines(direction, direction, speed, third); };
    // Straight up from the centre: 656 - 3 after the first frame, then 7 a frame, so the
    // 34th record finds the ship at y 429, past the top line at 432.
    std::string climb = record_lines(90, 90, 3, walk_at(0));
    for (int k = 1; k < 33; ++k) climb += record_lines(90, 90, 7, walk_at(k));
    auto at_the_top = [&](double direction, double speed) { return climb + record_lines(direction, direction, speed, walk_at(33)); };
    const WalkCut x_wraps = cut_after([](WalkStep w) { return w.stepx == 100; });
    const WalkCut y97 = cut_after([](WalkStep w) { return w.stepy == 97; });
    const WalkCut y98 = cut_after([](WalkStep w) { return w.stepy == 98; });
    const WalkCut y99 = cut_after([](WalkStep w) { return w.stepy == 99; });
    for (const WalkCut* c : {&x_wraps, &y97, &y98, &y99}) ASSERT_GT(c->frames, 0);
    // Early in the run, where both coins are tossed: the spoilt values are in range and
    // not the steps a coin gives.
    ASSERT_LT(before.stepx + 5, 97);
    ASSERT_LT(before.stepy, 95);
    struct Case {
        std::string name, content;
        std::int64_t frames;
        std::string ended;
    };
    const Case cases[] = {
        {"speed 7.5", moving(0, 7.5), 3, "bad_record"},
        {"speed -1", moving(0, -1), 3, "bad_record"},
        {"direction 360", moving(360, 7), 3, "bad_record"},
        {"direction -1", moving(-1, 7), 3, "bad_record"},
        {"stepx jumps by 5", two + record_lines(0, 0, 0, {before.stepx + 5, third.stepy}), 3, "bad_record"},
        {"stepy climbs 3 with no coin", two + record_lines(0, 0, 0, {third.stepx, before.stepy + 3}), 3, "bad_record"},
        {"stepx standing at 2", record_lines(0, 0, 0, {2, 2}) + record_lines(0, 0, 0, {2, 3}), 2, "bad_record"},
        {"a first walk not from 1, 1", record_lines(0, 0, 0, {3, 2}), 1, "bad_record"},
        {"flown on into the top wall", at_the_top(90, 7), 34, "bad_record"},
        {"flown on into the top wall, slanting", at_the_top(45, 7), 34, "bad_record"},
        {"speed 7", moving(90, 7), 4, "replay_end"},
        {"direction 359.99", moving(359.99, 7), 4, "replay_end"},
        {"up to the top line", climb, 34, "replay_end"},
        {"stopped by the top wall", at_the_top(180, 0), 35, "replay_end"},
        {"along the top wall", at_the_top(0, 7), 35, "replay_end"},
        {"away from the top wall", at_the_top(270, 7), 35, "replay_end"},
        {"standing still, any direction", at_the_top(90, 0), 35, "replay_end"},
        {"stepx 1 to 2, where heads stays", record_lines(0, 0, 0, {2, 2}) + record_lines(0, 0, 0, {1, 3}), 3, "replay_end"},
        {"stepx 100 to 1", x_wraps.records, x_wraps.frames + 1, "replay_end"},
        {"stepy 97 to 1", y97.records, y97.frames + 1, "replay_end"},
        {"stepy 98 to 1", y98.records, y98.frames + 1, "replay_end"},
        {"stepy 99 to 1", y99.records, y99.frames + 1, "replay_end"},
    };
    TempDir d;
    const auto path = d.path() / "run.txt";
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.content;
        for (const ModeInfo& m : mode_table) {
            SCOPED_TRACE(c.name + " in " + std::string(m.id));
            const auto played = run_replay(path.string(), m, PlatformKind::linux);
            ASSERT_TRUE(played);
            EXPECT_EQ(played->ended, c.ended);
            EXPECT_EQ(played->frames, c.frames);
        }
    }
}

// A gigabyte without a line break (a sparse file) is no replay: its first line passes the
// bound, and the runner says so on the first frame.
TEST(ReplayRunner, AGigabyteWithoutALineBreakIsARefusedRecordOnTheFirstFrame) {
    TempDir d;
    const auto path = d.path() / "endreplay.txt";
    std::ofstream(path, std::ios::binary) << "";
    std::filesystem::resize_file(path, std::uintmax_t{1} << 30);
    const auto played = run_replay(path.string(), mode_info(Mode::endless), PlatformKind::linux);
    ASSERT_TRUE(played);
    EXPECT_EQ(to_json(*played), R"({"mode":"endless","frames":1,"score":0,"multiplier":1,"kills":0,"ended":"bad_record"})");
}

// ---- the runner's command line

TEST(ReplayCommand, PrintsOneLineOfJsonOrOneLineOfComplaint) {
    TempDir d;
    const auto path = d.path() / "run.txt";
    std::ofstream(path) << still_records(3);
    const auto fifo = d.path() / "fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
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
        // A pipe is never opened for reading: nobody writing to it would hang the runner.
        {fifo.string(), "rush", 2, "", "quorvex: cannot read the replay file " + fifo.string() + "\n"},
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
        // A value is the next word whatever it looks like; "--" ends the options; a long
        // name may be shortened while it stays unique.
        {{"--replay", "--odd.txt", "--mode", "endless", "--"}, "", "--odd.txt", "endless"},
        {{"--rep=a.txt", "--mo", "rush"}, "", "a.txt", "rush"},
        {{"--", "--help"}, "unexpected operand --help (see --help)", {}, {}},
        {{"--replay", "a.txt"}, "--replay needs --mode endless|rush|pacifism (see --help)", {}, {}},
        {{"--mode", "rush"}, "--mode goes with --replay FILE (see --help)", {}, {}},
        {{"--replay", "a.txt", "--mode", "zen"}, "unknown mode: zen (endless, rush or pacifism) (see --help)", {}, {}},
        {{"--replay"}, "--replay needs a value (see --help)", {}, {}},
        {{"--mode", "rush", "--replay"}, "--replay needs a value (see --help)", {}, {}},
        {{"--fast"}, "unknown option --fast (see --help)", {}, {}},
        {{"-x"}, "unknown option -x (see --help)", {}, {}},
        {{"--frame-stats", "-hq"}, "unknown option -q (see --help)", {}, {}},
        {{"--help=yes"}, "--help takes no value (see --help)", {}, {}},
        {{"run.txt"}, "unexpected operand run.txt (see --help)", {}, {}},
        {{"run.txt", "--version"}, "unexpected operand run.txt (see --help)", {}, {}},
        // Asking for help never fails on what the options say, only on what no option is.
        {{"--help", "--mode", "zen"}, "", std::nullopt, "zen"},
        {{"--version", "--bogus"}, "unknown option --bogus (see --help)", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : std::string(c.args[0]));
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

// What a stream written to the end holds, read back from its start.
std::string contents_of(std::FILE* f) {
    std::rewind(f);
    std::string text;
    for (int ch = std::fgetc(f); ch != EOF; ch = std::fgetc(f)) text += static_cast<char>(ch);
    return text;
}

TEST(CommandLineOutput, AnAnswerThatCannotBeWrittenEndsInOneLineAndExitOne) {
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr) << "this machine has no /dev/full";
    std::fputs(usage_text().c_str(), full);
    EXPECT_EQ(flushed_or_failed(0, full, err), 1);
    std::fclose(full);
    EXPECT_EQ(contents_of(err), "quorvex: cannot write to standard output: No space left on device\n");

    // Written, the code stands as it was, whatever it was, and nothing is said.
    std::FILE* fine = std::tmpfile();
    std::FILE* quiet = std::tmpfile();
    ASSERT_TRUE(fine && quiet);
    std::fputs(version_text().c_str(), fine);
    EXPECT_EQ(flushed_or_failed(2, fine, quiet), 2);
    EXPECT_EQ(contents_of(fine), version_text());
    EXPECT_EQ(contents_of(quiet), "");
    for (std::FILE* f : {err, fine, quiet}) std::fclose(f);
}

}  // namespace
}  // namespace quorvex::testing
