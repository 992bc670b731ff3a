// The result screens: the record update at screen start, the tally, the new-best flourish
// and what a press does in each state.
#include <algorithm>
#include <string>
#include <vector>

#include "board_support.h"
#include "harness.h"
#include "modes/gameover.h"
#include "shared/screenflash.h"

namespace quorvex::testing {
namespace {

// Each test ends a run through finish(), steps frames through h, and reads the outcome from the
// world, the audio log, the save and posts().
struct ResultFixture {
    explicit ResultFixture(PlatformKind kind = PlatformKind::linux, ScreenTable t = make_screen_table())
        : h(kind, std::move(t)) {
        // The record update posts as soon as a result screen opens, so the doubles have to be
        // wired before finish() enters one.
        online.wire(h.world);
        online.gameservice.up = true;
        h.world.app.playername = "Vex";
    }
    // Everything posted, to the web board or to Game Center, in order.
    [[nodiscard]] std::vector<std::string> posts() const {
        // Web requests come first, then the Game Center entries under a prefix that tells them
        // apart. Within each group the order is that of its own log.
        std::vector<std::string> all;
        for (const HttpRequest& r : online.http.sent) all.push_back(shown(r));
        for (const auto& l : online.gameservice.log) all.push_back("gamecenter " + l);
        return all;
    }
    // Ends a run with this score and multiplier on the given result screen.
    void finish(Screen result, Num score, Num multiplier = 1) {
        // Score and multiplier go in before the screen is entered, because its start already
        // compares them with the stored records.
        h.world.run.score = score;
        h.world.run.multiplier = multiplier;
        h.enter(result);
    }
    scorecounter& tally() { return h.only<scorecounter>(); }
    int sounds(std::string_view name) {
        int n = 0;
        // The whole log line has to match, so a sound logged with another number than 10 is not
        // counted.
        for (const auto& l : h.audio.log) n += l == "sound " + std::string(name) + " 10" ? 1 : 0;
        return n;
    }

    // Declared before the harness so that it is destroyed after it: the world inside h is wired to
    // these doubles.
    OnlineDoubles online;
    Harness h;
};

TEST(Tally, StepsByTheGapThatIsLeft) {
    struct Case { double gap, step; };
    // The pairs sit on both sides of each threshold, which belongs to the smaller step: a gap of
    // 1000001 steps by 250000, one of exactly 1000000 by 50000. A gap of 0.5 still gives 1, more
    // than is left, so the tally itself has to stop at the score.
    const Case cases[] = {{1000001, 250000}, {1000000, 50000}, {100001, 50000}, {100000, 5000},
                          {10001, 5000},     {10000, 500},     {1001, 500},     {1000, 50},
                          {101, 50},         {100, 10},        {11, 10},        {10, 1},
                          {0.5, 1},          {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(tally_step(c.gap), Num(c.step)) << "gap " << c.gap;
}

TEST(Tally, TakesAFrameCountThatFollowsTheStepsAndEndsExactlyOnTheScore) {
    struct Case { double score; int frames; };
    // For 11 the steps are 10 and 1, so two frames. For 100 there are nine steps of 10 down to a
    // gap of 10, then ten of 1, so 19. For 10.5 a step of 10 leaves 0.5, which the second frame
    // closes without overshooting.
    const Case cases[] = {{0, 0}, {10, 10}, {11, 2}, {100, 19}, {1234567, 75}, {10.5, 2}};
    for (const Case& c : cases) {
        ResultFixture f;
        f.finish(Screen::gameover, c.score);
        int frames = 0;
        // The cap of 1000 frames turns a tally that does not land into a failed count instead of
        // an endless loop.
        while (f.tally().displayedscore != c.score && frames < 1000) {
            f.h.step();
            ++frames;
            EXPECT_LE(f.tally().displayedscore.raw(), c.score);
        }
        EXPECT_EQ(frames, c.frames) << "score " << c.score;
        EXPECT_EQ(f.tally().displayedscore.raw(), c.score);
        // Each counting frame ticks once, the landing frame included. A score of 0 needs no frame
        // and makes no sound.
        EXPECT_EQ(f.sounds("scorecount"), c.frames);
    }
}

TEST(Tally, PassingTheOldBestStartsTheFlairAndFlashOnceAndTheFanfareWhenItLands) {
    ResultFixture f;
    f.h.save("hscore", 10000);
    f.finish(Screen::gameover, 20000);
    // The save holds the new best once the screen is open, so the run keeps the old one for the
    // tally to pass.
    EXPECT_EQ(f.h.world.run.oldhighscore, Num(10000));

    std::vector<double> shown;
    for (int i = 0; i < 3; ++i) {
        // Looked at before each step: on the third turn the display stands at exactly 10000, which
        // shows that only reaching the old best starts nothing.
        EXPECT_FALSE(f.h.world.exists<newhighscore>());
        f.h.step();
        shown.push_back(f.tally().displayedscore.raw());
    }
    // The gaps are 20000, 15000 and 10000. The first two step by 5000, but 10000 is no longer
    // above its threshold and steps by 500.
    EXPECT_EQ(shown, (std::vector<double>{5000, 10000, 10500}));
    EXPECT_TRUE(f.h.world.exists<newhighscore>());
    EXPECT_EQ(f.h.world.count<screenflash>(), 1);
    EXPECT_EQ(f.h.only<newhighscore>().image_xscale, Num(5));

    f.h.step(8);  // 5 down to 1 by halves
    EXPECT_EQ(f.h.only<newhighscore>().image_xscale, Num(1));
    EXPECT_EQ(f.sounds("newhighscore"), 0);
    // The flair reached scale 1 in the frame before. The fanfare follows one frame later.
    f.h.step();
    EXPECT_EQ(f.sounds("newhighscore"), 1);
    // The 9500 left after the third frame take 54 more, so the tally lands well within these
    // frames and neither its end nor the resting flair sets anything off again.
    f.h.step(100);
    EXPECT_EQ(f.sounds("newhighscore"), 1);
    EXPECT_EQ(f.h.world.count<newhighscore>(), 1);
}

TEST(Tally, MutedSoundCountsAndFlaresInSilence) {
    ResultFixture f;
    f.h.world.app.soundmute = 1;
    f.h.save("hscore", 5);
    f.finish(Screen::gameover, 300);
    // 300 counts out in 23 frames: four steps of 50, nine of 10 and ten of 1. The flair starts in
    // the first of them, so its silent landing falls within the 40 too.
    f.h.step(40);
    EXPECT_TRUE(f.h.world.exists<newhighscore>());
    EXPECT_EQ(f.tally().displayedscore, Num(300));
    EXPECT_EQ(f.sounds("scorecount") + f.sounds("newhighscore"), 0);
}

// ---- the record update when the screen opens

struct RecordCase {
    const char* what;
    double stored_best, stored_multi;  // < 0: never stored
    double score, multiplier;
    double replaying;
    // want_old is the old best left in the run for the tally to pass. It stays 0 both when nothing
    // was stored and when the score does not beat the record.
    double want_best, want_multi, want_old;
    bool new_best, copied_and_posted;
};

TEST(GameOverRecords, StoreTheBestAndKeepTheReplayOnlyWhenBeaten) {
    // Score and multiplier are separate records: 400 with multiplier 5 raises only the multiplier,
    // and 900 with multiplier 2 raises only the score. A playback updates both but neither copies
    // its replay nor posts.
    const RecordCase cases[] = {
        {"first score ever", -1, -1, 500, 3, 0, 500, 3, 0, true, true},
        {"equal score is no new best", 500, 3, 500, 3, 0, 500, 3, 0, false, false},
        {"lower score, higher multiplier", 500, 3, 400, 5, 0, 500, 5, 0, false, false},
        {"beaten", 500, 3, 900, 2, 0, 900, 3, 500, true, true},
        {"a playback still writes", 500, 3, 900, 7, 1, 900, 7, 500, true, false},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.what);
        ResultFixture f;
        // A negative value leaves the key out of the save altogether, which is not the same case
        // as a stored 0.
        if (c.stored_best >= 0) f.h.save("hscore", c.stored_best);
        if (c.stored_multi >= 0) f.h.save("hmulti", c.stored_multi);
        {
            // The copy needs a source, so a last-run file is there in every case. Whether
            // endhsreplay.txt appears then depends on the record alone.
            auto w = f.h.storage.open_write("endreplay.txt");
            w->write_number_line(42);
            w->close();
        }
        f.h.world.app.replaying = c.replaying;
        f.finish(Screen::gameover, c.score, c.multiplier);

        EXPECT_EQ(f.h.saved("hscore"), Num(c.want_best));
        EXPECT_EQ(f.h.saved("hmulti"), Num(c.want_multi));
        EXPECT_EQ(f.h.world.run.oldhighscore, Num(c.want_old));
        EXPECT_EQ(f.h.only<gameover>().setnewhs.on(), c.new_best);
        EXPECT_EQ(f.h.storage.exists("endhsreplay.txt"), c.copied_and_posted);
        EXPECT_EQ(f.posts().size(), c.copied_and_posted ? 1u : 0u);
        // The first score ever has no old best to pass: no flourish.
        f.h.step(60);
        EXPECT_EQ(f.h.world.exists<newhighscore>(), c.want_old > 0);
    }
}

TEST(GameOverRecords, EachModeKeepsItsOwnKeysFilesAndBoard) {
    struct ModeCase {
        Screen screen;
        const char *best, *multi, *last, *kept;
        Mode board;
    };
    const ModeCase cases[] = {
        {Screen::gameover, "hscore", "hmulti", "endreplay.txt", "endhsreplay.txt", Mode::endless},
        {Screen::rushgameover, "rushhs", "hrushmulti", "rushreplay.txt", "rushhsreplay.txt", Mode::rush},
        {Screen::pacgameover, "pachs", "hpacmulti", "pacreplay.txt", "pachsreplay.txt", Mode::pacifism},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.best);
        ResultFixture f;
        f.h.save(c.best, 1000);
        f.h.storage.open_write(c.last)->close();
        // Entering the result screen has to let go of this reader as well as stop the music, and
        // both are checked below.
        f.h.world.app.replay = f.h.storage.open_read(c.last);  // a playback file left open
        f.h.audio.play_music("music_game", true);
        f.finish(c.screen, 1200, 9);
        EXPECT_EQ(f.h.saved(c.best), Num(1200));
        EXPECT_EQ(f.h.saved(c.multi), Num(9));
        EXPECT_TRUE(f.h.storage.exists(c.kept));
        EXPECT_EQ(f.posts(), std::vector<std::string>{shown(OnlineDoubles::post_of(c.board, "Vex", "1200"))});
        EXPECT_FALSE(f.h.world.app.replay);
        EXPECT_TRUE(f.h.audio.music.empty());
    }
}

// A new best's post carries the run's own records: the last-run file as the recording left
// it, its last record included, asked of the storage once the game-over screen has closed
// it. Whether the storage answers at once or from its writer thread, the bytes are the same.
TEST(GameOverRecords, ANewBestPostsTheLastRunFileAsTheRecordingLeftIt) {
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "written in the background" : "written at once");
        ResultFixture f;
        if (background) f.h.storage.write_in_background();
        f.h.save("hscore", 100);
        f.h.enter(Screen::game);
        constexpr int frames = 40;
        f.h.step(Frame().hold({Key::w, Key::d}), frames);
        ASSERT_TRUE(f.h.world.app.replay.writing());
        f.finish(Screen::gameover, 2500);

        ASSERT_EQ(f.online.http.sent.size(), 1u);
        const HttpRequest& post = f.online.http.sent[0];
        // The score is posted as plain digits, without the separators the screen draws.
        EXPECT_EQ(post, OnlineDoubles::post_of(Mode::endless, "Vex", "2500"));
        ASSERT_TRUE(post.replay.valid());
        const std::optional<std::string>& bytes = post.replay.get();
        ASSERT_TRUE(bytes.has_value());
        // The writer thread may still have work queued, so the file on disk is compared only after
        // a drain.
        f.h.storage.drain();
        EXPECT_EQ(*bytes, read_all(f.h.dir.path() / "endreplay.txt"));
        // Five lines a frame, every frame of the run.
        EXPECT_EQ(std::count(bytes->begin(), bytes->end(), '\n'), 5 * frames);
    }
}

TEST(GameOverRecords, OnIosANewBestGoesToGameCenterWhenItIsThere) {
    for (const bool available : {true, false}) {
        ResultFixture f(PlatformKind::ios);
        // Set before finish(), since the choice is made as the screen opens. Without Game Center
        // the score goes nowhere: posts() would also show a request to the web board.
        f.online.gameservice.up = available;
        f.finish(Screen::rushgameover, 800);
        EXPECT_EQ(f.posts(), available ? std::vector<std::string>{"gamecenter post Rush 800"}
                                       : std::vector<std::string>{});
    }
}

// ---- input

// The back button's hit area, standing in until the real one is on these screens.
const SpriteInfo button_art{"backbutton", 2, 64, 64, 0, 0, Mask::box(0, 0, 64, 64), {}};
class backfixture final : public Instance {
public:
    void create() override { sprite_index = &button_art; image_speed = 0; }
};
class fixturegameover final : public GameOverController {
public:
    fixturegameover() : GameOverController(mode_info(Mode::endless), kind_of<backfixture>()) {}
};

// Only the game-over entry is replaced. The other screens stay as they are, so playing again still
// leads to the real game screen.
ScreenTable with_back_button() {
    ScreenTable t = make_screen_table();
    t[static_cast<std::size_t>(Screen::gameover)].populate = [](World& w) {
        w.create<fixturegameover>(0, 0);
        w.create<scorecounter>(0, 0);
        w.create<backfixture>(100, 395);
    };
    return t;
}

Frame tap_at(double x, double y) { return Frame().pointer(x, y).touch_down(); }

TEST(GameOverInput, TheFirstPressFinishesTheTallyTheNextPlaysAgain) {
    struct Way { const char* what; Frame press; };
    const Way ways[] = {{"gamepad A", Frame().pad_press(PadButton::a)},
                        {"Enter", Frame().press(Key::enter)},
                        {"keypad Enter", Frame().press(Key::keypad_enter)},
                        {"tap off the back button", tap_at(500, 200)}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        ResultFixture f(PlatformKind::linux, with_back_button());
        f.finish(Screen::gameover, 123456);
        // One frame without input brings the display to 50000 of 123456, so the first press meets
        // a tally that is under way.
        f.h.step();
        f.h.step(way.press);
        EXPECT_EQ(f.h.world.screen(), Screen::gameover);
        EXPECT_EQ(f.tally().displayedscore, Num(123456));
        f.h.step(way.press);
        EXPECT_EQ(f.h.world.screen(), Screen::game);
    }
}

TEST(GameOverInput, AfterATallyThatEndedByItselfThePressPlaysAgain) {
    const std::pair<Screen, Screen> modes[] = {{Screen::gameover, Screen::game},
                                               {Screen::rushgameover, Screen::rushgame},
                                               {Screen::pacgameover, Screen::pacifism}};
    for (const auto& [result, again] : modes) {
        ResultFixture f;
        // A score of 0 leaves no gap, so the tally is done before the first frame and a single
        // press is enough.
        f.finish(result, 0);
        f.h.step(Frame().pad_press(PadButton::a));
        EXPECT_EQ(f.h.world.screen(), again);
    }
}

TEST(GameOverInput, BLeavesForTheMenuAtOnceEvenMidCount) {
    ResultFixture f;
    f.finish(Screen::gameover, 99999);
    // Two steps of 5000 leave the display at 10000 of 99999, far from its end.
    f.h.step(2);
    f.h.step(Frame().pad_press(PadButton::b));
    EXPECT_EQ(f.h.world.screen(), Screen::menu);
    EXPECT_FALSE(f.h.world.exists<scorecounter>());
}

TEST(GameOverInput, AJumpOverTheOldBestStillFlaresOnce) {
    ResultFixture f;
    f.h.save("hscore", 100);
    f.finish(Screen::gameover, 900000);
    // The press takes the display from 0 to 900000 without stopping near 100, so the flair must
    // come from having passed the old best, not from landing close to it.
    f.h.step(Frame().pad_press(PadButton::a));
    EXPECT_EQ(f.h.world.count<newhighscore>(), 1);
    f.h.step(20);
    EXPECT_EQ(f.h.world.count<newhighscore>(), 1);
}

TEST(GameOverInput, ATapOnTheBackButtonFinishesTheTallyButNeverPlaysAgain) {
    ResultFixture f(PlatformKind::linux, with_back_button());
    f.finish(Screen::gameover, 5000);
    f.h.step(tap_at(120, 420));
    EXPECT_EQ(f.tally().displayedscore, Num(5000));
    // backfixture has no behaviour of its own, so staying on this screen shows that the controller
    // ignores the tap for playing again.
    f.h.step(tap_at(120, 420));
    EXPECT_EQ(f.h.world.screen(), Screen::gameover);
}

TEST(GameOverDraw, ShowsTheModeAndTheCountCentredOnTheView) {
    ResultFixture f;
    f.finish(Screen::pacgameover, 1234567);
    // Ends the count at once, so that the full score is what gets drawn.
    f.h.step(Frame().pad_press(PadButton::a));
    const ViewRect v = f.h.world.view;
    struct Line { const char* text; Font font; double top; };
    // The tops are measured from the view's upper edge, around its middle. The view's own position
    // is added in the check below, so the text has to follow the view.
    const Line lines[] = {{"PACIFISM", Font::small, v.h / 2 - 40},
                          {"GAME OVER", Font::regular, v.h / 2 - 12},
                          {"SCORE", Font::regular, v.h / 2 + 46},
                          {"1,234,567", Font::large, v.h / 2 + 80}};
    for (const Line& l : lines) {
        const DrawCall* d = f.h.canvas.find_text(l.text);
        ASSERT_NE(d, nullptr) << l.text;
        EXPECT_EQ(d->font, l.font);
        EXPECT_EQ(d->align, Align::center);
        EXPECT_DOUBLE_EQ(d->x, v.x + v.w / 2);
        EXPECT_DOUBLE_EQ(d->y, v.y + l.top);
    }
}

}  // namespace
}  // namespace quorvex::testing
