// Play time (its reading, its counter and what a restart keeps of it) and the stats page.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "arena/player.h"
#include "frontend/stats_screen.h"
#include "harness.h"
#include "replay_walk.h"
#include "modes/pacifism.h"
#include "records/playtime.h"

namespace quorvex::testing {
namespace {

// The expected texts fix the rate at 30 frames a second: 1800 frames make a minute, 108000 an
// hour, 2592000 a day. What is left after the last whole second is dropped, never rounded up, so
// 29 reads 0s and 2592031 gives one second with a frame to spare. A larger unit brings every
// smaller one with it, even at zero, and the days grow without limit.
TEST(PlayTime, SplitReadsWholeUnitsAndDropsTheFramesShortOfASecond) {
    const struct {
        double frames;
        const char* text;
    } cases[] = {
        {0, "0s"},
        {29, "0s"},
        {30, "1s"},
        {1799, "59s"},
        {1800, "1m 0s"},
        {1830, "1m 1s"},
        {107999, "59m 59s"},
        {108000, "1h 0m 0s"},
        {2591999, "23h 59m 59s"},
        {2592000, "1d 0h 0m 0s"},
        {2592031, "1d 0h 0m 1s"},
        {2592000.0 * 400 + 108000 * 5 + 1800 * 7 + 30 * 9 + 29, "400d 5h 7m 9s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(playtime_text(split_playtime(c.frames)), c.text);
    }
}

// The total in memory grows by one each frame, while the save file follows it only every 31
// frames.
TEST(PlayTime, CounterStoresTheTotalAtThe31stFrameAndEvery31AfterIt) {
    Harness h;
    h.save("playtime", 1000);
    h.world.start(Screen::boot);
    // Starting the world only reads the stored total; no frame has been counted yet.
    EXPECT_EQ(h.world.app.playtime, 1000);
    std::vector<int> writes;  // the frames after which the stored total changed
    Num stored = h.saved("playtime");
    for (int frame = 1; frame <= 100; ++frame) {
        h.step();
        EXPECT_EQ(h.world.app.playtime, 1000 + frame);
        // The total rises every frame, so a write always changes the stored value and this
        // comparison misses none.
        if (h.saved("playtime") != stored) {
            stored = h.saved("playtime");
            EXPECT_EQ(stored, 1000 + frame);
            writes.push_back(frame);
        }
    }
    EXPECT_EQ(writes, (std::vector<int>{31, 62, 93}));
    // It came with the boot screen and stays on every screen after it.
    EXPECT_EQ(h.world.screen(), Screen::menu);
    h.world.goto_screen(Screen::game);
    h.step();
    EXPECT_EQ(h.world.count<playtimecounter>(), 1);
    // 1000 stored, 100 frames in the loop and one on the game screen make 1101. A second counter
    // made by the change of screen would count that frame twice.
    EXPECT_EQ(h.world.app.playtime, 1101);
}

TEST(PlayTime, ARestartGoesOnFromTheLastWriteLosingAtMost30Frames) {
    Harness h;
    h.boot();
    h.step(70);  // 71 frames: written at 31 and 62
    HeadlessDevices again;
    // The second world has devices of its own but reads the same save directory, so the file is
    // all that passes from the first run to it.
    FileStorage storage(h.dir.str());
    World restarted(Services{again.canvas, again.audio, storage, again.display, again.system},
                    PlatformKind::linux, make_screen_table());
    restarted.start(Screen::boot);
    // No frame has run in the new world, so this is the bare stored value. Frames 63 to 71 are
    // lost, nine of them; a stop just before the next write, at frame 92, would lose the full 30.
    EXPECT_EQ(restarted.app.playtime, 62);
}

// A stored total that is negative, not a number, not finite or absurdly large counts as 0. The
// last case, 9.3e18, lies just above the largest signed 64-bit integer, about 9.22e18.
TEST(PlayTime, AStoredTotalNoRunCanHaveMadeStartsFromNothing) {
    const struct {
        const char* stored;
        double starts_at;
    } cases[] = {
        {"123456", 123456},
        {"-5", 0},
        {"lots", 0},
        {"inf", 0},
        {"nan", 0},
        {"1e300", 0},
        {"9.3e18", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Harness h;
        {
            // Written as text, since most of these values are not ones a numeric save would
            // produce. The document is closed before the boot below reads the file.
            auto doc = h.storage.open_ini(SaveFile::file_name, SaveFile::layout);
            doc->write_text(SaveFile::section, "playtime", c.stored);
            doc->close();
        }
        h.boot();
        // Booting runs one frame, which the counter has already added.
        EXPECT_EQ(h.world.app.playtime, c.starts_at + 1);
    }
}

TEST(PlayTime, CounterSetsTheMenuDecorationsToRestAndReadsTheGameCenterFlagOnIosOnly) {
    for (const PlatformKind kind : {PlatformKind::ios, PlatformKind::linux, PlatformKind::android}) {
        SCOPED_TRACE(platform_name(kind));
        Harness h(kind);
        h.save("gclogin", 1);
        // All three values start away from their resting state, so a reset shows. The flag is 1 in
        // the save file too, yet must drop to 0 on Linux and Android.
        h.world.app.gclogin = 1;
        h.world.app.logohover = 0.5;
        h.world.app.planetrotation = 90;
        // No step follows: creating the counter must by itself have done all that is checked
        // below.
        h.world.create<playtimecounter>(0, 0);
        EXPECT_EQ(h.world.app.gclogin, kind == PlatformKind::ios ? 1 : 0);
        EXPECT_EQ(h.world.app.logohover, 0);
        EXPECT_EQ(h.world.app.planetrotation, 0);
    }
}

// ---- the stats page

class StatsPage : public ::testing::Test {
protected:
    // The frame after entering fills the canvas with the page's draw calls, which text() then
    // searches.
    void open() {
        h.enter(Screen::stats);
        h.step();
    }
    // Null when no such text was drawn. The result points into the canvas's list of calls, so use
    // it before the next step.
    [[nodiscard]] const DrawCall* text(std::string_view t) const { return h.canvas.find_text(t); }
    Harness h;
};

TEST_F(StatsPage, ShowsEveryRecordAtItsPlaceWithSeparatorsButTheAverageAndThePlayTime) {
    // The values differ from mode to mode, so each "HS" and "Plays" text belongs to one line only.
    // The two lifetime totals are shown as their sum: 1234000 + 567 gives 1,234,567.
    const std::vector<std::pair<const char*, double>> stored{
        {"rushhs", 12345},      {"rushplays", 1000},   {"hscore", 9876543},
        {"normplays", 7},       {"pachs", 100200},     {"pacplays", 31},
        {"pointseaten", 4321},  {"averagepointseaten", 1234.5},
        {"enemieskilled", 55555}, {"lifetimenorm", 1234000}, {"lifetimepacs", 567},
        {"multipliers", 2000},  {"bombs", 999},        {"playtime", 0},
    };
    for (const auto& [key, value] : stored) h.save(key, value);
    // The save file holds 0 for the play time, so the 1d 2h 3m 4s on the page can come only from
    // this running total.
    h.world.app.playtime = 2592000 + 108000 * 2 + 1800 * 3 + 30 * 4;
    open();

    const double cx = 427, cy = 240;  // the centre of the 854 x 480 view
    // Headings stand 400 from the centre and their values 32 further in. The first value is 32
    // below its heading and the others follow 24 apart: "Rush" is at 27, 36 and its "HS" at 59,
    // 68.
    const struct {
        const char* text;
        double x, y;
        Font font;
        Align align;
    } lines[] = {
        {"Stats", 830, 16, Font::large, Align::right},
        {"Rush", cx - 400, cy - 204, Font::regular, Align::left},
        {"HS: 12,345", cx - 368, cy - 172, Font::small, Align::left},
        {"Plays: 1,000", cx - 368, cy - 148, Font::small, Align::left},
        {"Endless", cx - 400, cy - 100, Font::regular, Align::left},
        {"HS: 9,876,543", cx - 368, cy - 68, Font::small, Align::left},
        {"Plays: 7", cx - 368, cy - 44, Font::small, Align::left},
        {"Pacifism", cx - 400, cy + 4, Font::regular, Align::left},
        {"HS: 100,200", cx - 368, cy + 36, Font::small, Align::left},
        {"Plays: 31", cx - 368, cy + 60, Font::small, Align::left},
        {"Orbs taken: 4,321", cx - 368, cy + 84, Font::small, Align::left},
        {"Avg orb points: 1234.50", cx - 368, cy + 108, Font::small, Align::left},
        {"Play Time", cx + 400, cy - 100, Font::regular, Align::right},
        {"1d 2h 3m 4s", cx + 368, cy - 68, Font::small, Align::right},
        {"Overall", cx + 400, cy + 4, Font::regular, Align::right},
        {"Hazards killed: 55,555", cx + 368, cy + 36, Font::small, Align::right},
        {"Bombs used: 999", cx + 368, cy + 60, Font::small, Align::right},
        {"Tot multi: X 2,000", cx + 368, cy + 84, Font::small, Align::right},
        {"Tot points: 1,234,567", cx + 368, cy + 108, Font::small, Align::right},
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(l.text);
        const DrawCall* d = text(l.text);
        ASSERT_NE(d, nullptr);
        EXPECT_DOUBLE_EQ(d->x, l.x);
        EXPECT_DOUBLE_EQ(d->y, l.y);
        EXPECT_EQ(d->font, l.font);
        EXPECT_EQ(d->align, l.align);
        EXPECT_EQ(d->color, white);
        EXPECT_DOUBLE_EQ(d->alpha, 1);
    }
    // The panel goes down first, under everything the page writes.
    const auto panel = std::find_if(h.canvas.calls.begin(), h.canvas.calls.end(),
                                    [](const DrawCall& c) { return c.name == "statspanel"; });
    ASSERT_NE(panel, h.canvas.calls.end());
    EXPECT_DOUBLE_EQ(panel->x, 0);
    EXPECT_DOUBLE_EQ(panel->y, 80);
    // Both sides are positions in the same list of calls; the lower one was drawn earlier and so
    // lies beneath.
    EXPECT_LT(panel - h.canvas.calls.begin(), h.canvas.find_text("Stats") - h.canvas.calls.data());
}

// Most keys are missing here and "bombs" holds a word; both kinds read as 0. A zero average prints
// as plain 0, without the two decimals that 1234.5 gets.
TEST_F(StatsPage, WithNoSaveFileEveryValueIsZeroAndANonNumberReadsAsZero) {
    h.save("hscore", 0);
    {
        auto doc = h.storage.open_ini(SaveFile::file_name, SaveFile::layout);
        doc->write_text(SaveFile::section, "bombs", "many");
        doc->close();
    }
    open();
    for (const char* t : {"HS: 0", "Plays: 0", "Orbs taken: 0", "Avg orb points: 0", "0s",
                          "Hazards killed: 0", "Bombs used: 0", "Tot multi: X 0", "Tot points: 0"})
        EXPECT_NE(text(t), nullptr) << t;
}

TEST_F(StatsPage, PlayTimeRunsOnWhileTheRecordsStayAsTheyWereWhenItOpened) {
    // Booting brings in the play time counter, which this test needs running while the page is
    // open.
    h.boot();
    h.world.goto_screen(Screen::stats);
    h.step();
    h.save("hscore", 500);  // a write the page does not see until it opens again
    // The 61 frames below end at totals 60 to 120, so the text turns from 2s to 3s at 90 and to 4s
    // at 120.
    h.world.app.playtime = 59;
    std::vector<std::string> seconds;
    for (int k = 0; k < 61; ++k) {
        h.step();
        const std::string t = playtime_text(split_playtime(h.world.app.playtime));
        // Keeps a text only when it differs from the last one, leaving the sequence of changes.
        if (seconds.empty() || seconds.back() != t) seconds.push_back(t);
        EXPECT_NE(text(t), nullptr);
    }
    EXPECT_EQ(h.world.app.playtime, 120);
    EXPECT_EQ(seconds, (std::vector<std::string>{"2s", "3s", "4s"}));
    EXPECT_NE(text("HS: 0"), nullptr);
    EXPECT_EQ(text("HS: 500"), nullptr);
}

// Takes the Pacifism orb at exactly `value`: the value falls in the run controller's step,
// before the ship reaches the orb in the collision phase.
void take_orb_at(Harness& h, Num value) {
    // After an orb is taken the next may not be there yet; one frame lets it appear.
    if (!h.world.exists<pacbomb>()) h.step();
    const pacbomb& orb = h.only<pacbomb>();
    player& ship = h.only<player>();
    ship.x = orb.x;
    ship.y = orb.y;
    h.only<pacenergymonitor>().lowerpoint = 0;
    // Set right before the single step that takes the orb, so no other frame can alter the value
    // first.
    h.world.run.rempoints = value;
    h.step();
}

TEST_F(StatsPage, ThreeOrbsOf100And50And10ShowTheirAverageAndTheirCount) {
    h.enter(Screen::pacifism);
    h.step();
    // The average after each orb is 100, then 75, then 160 / 3, shown as 53.33.
    for (const Num value : {100, 50, 10}) take_orb_at(h, value);
    ASSERT_EQ(h.world.run.pointseaten, 3);
    open();
    EXPECT_NE(text("Avg orb points: 53.33"), nullptr);
    EXPECT_NE(text("Orbs taken: 3"), nullptr);
}

TEST_F(StatsPage, APlaybackChangesNothingOnThePage) {
    h.save("pachs", 5000);
    h.save("pacplays", 4);
    h.save("pointseaten", 9);
    // Were the orb of the playback counted, the page would show 10 orbs and an average of (9 * 40
    // + 100) / 10 = 46.
    h.save("averagepointseaten", 40);
    h.save("lifetimepacs", 1800);
    open();
    const std::vector<std::string> before = h.canvas.texts();

    {
        auto out = h.storage.open_write("pachsreplay.txt");
        // A record is five lines: image angle, direction, speed and the two walk values. With
        // speed 0 the ship stays where take_orb_at puts it, and the honest walk keeps the playback
        // from ending early.
        for (const WalkStep& s : honest_walk(200))
            for (double v : {0.0, 0.0, 0.0, s.stepx, s.stepy}) out->write_number_line(v);
        out->close();
    }
    // Must be set before the arena is entered, so that the run starts as a playback.
    h.world.app.replaying = 1;
    h.enter(Screen::pacifism);
    h.step();
    take_orb_at(h, 100);
    ASSERT_EQ(h.world.run.score, 100);  // the orb was taken
    // Passes through the result screen as a finished run would, so that anything stored there
    // would show up too.
    h.world.goto_screen(Screen::pacgameover);
    h.step(5);
    h.world.app.replaying = 0;
    open();
    EXPECT_EQ(h.canvas.texts(), before);
}

// ---- the top-score text

TEST(StatsDisplay, ShowsTheStoredEndlessBestAsItStandsAtEachDraw) {
    Harness h;
    h.enter(Screen::stats);
    h.world.create<statsdisplay>(0, 0);
    h.step();
    const DrawCall* d = h.canvas.find_text("TOP SCORE: 0");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->font, Font::hud);
    EXPECT_EQ(d->align, Align::left);
    EXPECT_DOUBLE_EQ(d->x, 128);
    EXPECT_DOUBLE_EQ(d->y, 480 - 64);
    h.save("hscore", 123456);
    h.step();
    EXPECT_NE(h.canvas.find_text("TOP SCORE: 123456"), nullptr);
}

}  // namespace
}  // namespace quorvex::testing
