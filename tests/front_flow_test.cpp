// The screen graph of the front end, the touch-button pattern every button shares, which
// buttons each build offers, and the quit confirmation.
#include <functional>
#include <optional>
#include <string>

#include "front_support.h"
#include "frontend/buttons.h"
#include "frontend/later_screens.h"
#include "frontend/menudraw.h"
#include "frontend/options.h"
#include "frontend/touchbutton.h"

namespace quorvex::testing {
namespace {

void pad(Harness& h, PadButton b) { h.step(Frame().pad_press(b)); }
void key(Harness& h, Key k) { h.step(Frame().press(k)); }
// Moves the main menu's selector down to an entry, then presses A.
void choose(Harness& h, int entry) {
    // Counting starts at 1 because the selector rests on the first entry: entry 1 needs no Down,
    // entry 4 needs three. Each Down is a step of its own, so each counts as a separate press.
    for (int k = 1; k < entry; ++k) key(h, Key::down);
    pad(h, PadButton::a);
}

// One row of the table: enter from, run the trigger, then compare the screen or the number of
// quits. The defaults are linux and no replay, so a row names a platform or a replay where it
// needs another.
struct Transition {
    std::string name;
    Screen from;
    std::function<void(Harness&)> trigger;
    std::optional<Screen> to;  // none: the program quits
    PlatformKind platform = PlatformKind::linux;
    bool replaying = false;
};

TEST(FrontFlow, EveryTransitionOfTheScreenGraph) {
    using S = Screen;
    // Rows whose two screens are the same check that an input does not leave the screen: Enter on
    // android is ignored, the first A on the credits turns the page, and the first A on the
    // options brings up the frame.
    const std::vector<Transition> table{
        {"playrush", S::menu, [](Harness& h) { click<playrush>(h); }, S::rushgame},
        {"playendless", S::menu, [](Harness& h) { click<playendless>(h); }, S::game},
        {"playpac", S::menu, [](Harness& h) { click<playpac>(h); }, S::pacifism},
        {"openstats", S::menu, [](Harness& h) { click<openstats>(h); }, S::stats},
        {"helpbutton", S::menu, [](Harness& h) { click<helpbutton>(h); }, S::help},
        {"creditsbutton", S::menu, [](Harness& h) { click<creditsbutton>(h); }, S::credits},
        {"settings", S::menu, [](Harness& h) { click<settings>(h); }, S::options},
        {"replaysbuttonmenu", S::menu, [](Harness& h) { click<replaysbuttonmenu>(h); }, S::replays},
        {"rank", S::menu, [](Harness& h) { click<rank>(h); }, S::leaderboards},
        {"gamecenter button on ios", S::menu, [](Harness& h) { click<gamecenter>(h); }, S::gamecenter,
         PlatformKind::ios},
        {"menuexit quits", S::menu, [](Harness& h) { click<menuexit>(h); }, std::nullopt},
        {"entry RUSH", S::menu, [](Harness& h) { choose(h, 1); }, S::rushgame},
        {"entry ENDLESS", S::menu, [](Harness& h) { choose(h, 2); }, S::game},
        {"entry PACIFISM", S::menu, [](Harness& h) { choose(h, 3); }, S::pacifism},
        {"entry STATS", S::menu, [](Harness& h) { choose(h, 4); }, S::stats},
        {"entry HELP", S::menu, [](Harness& h) { choose(h, 6); }, S::help},
        {"entry CREDITS", S::menu, [](Harness& h) { choose(h, 7); }, S::credits},
        {"entry QUIT asks first", S::menu, [](Harness& h) { choose(h, 8); }, S::quitconfirm},
        {"Enter acts as A on the desktop", S::menu, [](Harness& h) { key(h, Key::enter); }, S::rushgame},
        {"keypad Enter too", S::menu, [](Harness& h) { key(h, Key::keypad_enter); }, S::rushgame,
         PlatformKind::macos},
        {"Enter does nothing on android", S::menu, [](Harness& h) { key(h, Key::enter); }, S::menu,
         PlatformKind::android},
        {"back from stats", S::stats, [](Harness& h) { click<menu>(h); }, S::menu},
        {"back from help", S::help, [](Harness& h) { click<menu>(h); }, S::menu},
        {"back from helppac", S::helppac, [](Harness& h) { click<menu>(h); }, S::menu},
        {"back from credits", S::credits, [](Harness& h) { click<menu>(h); }, S::menu},
        {"back from options", S::options, [](Harness& h) { click<menu>(h); }, S::menu},
        {"back from replays", S::replays, [](Harness& h) { click<menu>(h); }, S::menu},
        {"back from leaderboards", S::leaderboards, [](Harness& h) { click<menu>(h); }, S::menu},
        {"back from gamecenter", S::gamecenter, [](Harness& h) { click<menu>(h); }, S::menu},
        {"back after a replay", S::stats, [](Harness& h) { click<menu>(h); }, S::replays,
         PlatformKind::linux, true},
        {"nexthelp", S::help, [](Harness& h) { click<nexthelp>(h); }, S::helppac},
        {"help A", S::help, [](Harness& h) { pad(h, PadButton::a); }, S::helppac},
        {"help Enter", S::help, [](Harness& h) { key(h, Key::enter); }, S::helppac},
        {"help B", S::help, [](Harness& h) { pad(h, PadButton::b); }, S::menu},
        {"helppac A", S::helppac, [](Harness& h) { pad(h, PadButton::a); }, S::menu},
        {"helppac B", S::helppac, [](Harness& h) { pad(h, PadButton::b); }, S::menu},
        {"credits A turns the page only", S::credits, [](Harness& h) { pad(h, PadButton::a); }, S::credits},
        {"credits A twice", S::credits,
         [](Harness& h) {
             // Two separate steps, hence two presses: the first turns the page and the second
             // leaves.
             pad(h, PadButton::a);
             pad(h, PadButton::a);
         },
         S::menu},
        {"credits B", S::credits, [](Harness& h) { pad(h, PadButton::b); }, S::menu},
        {"credits after the next button, A leaves", S::credits,
         [](Harness& h) {
             // The next button has already turned the page, so a single A is enough to leave.
             click<creditsnext>(h);
             pad(h, PadButton::a);
         },
         S::menu},
        {"stats A", S::stats, [](Harness& h) { pad(h, PadButton::a); }, S::menu},
        {"stats Enter", S::stats, [](Harness& h) { key(h, Key::keypad_enter); }, S::menu},
        {"stats B", S::stats, [](Harness& h) { pad(h, PadButton::b); }, S::menu},
        {"quitconfirm A quits", S::quitconfirm, [](Harness& h) { pad(h, PadButton::a); }, std::nullopt},
        {"quitconfirm Enter quits", S::quitconfirm, [](Harness& h) { key(h, Key::enter); }, std::nullopt},
        {"quitconfirm B", S::quitconfirm, [](Harness& h) { pad(h, PadButton::b); }, S::menu},
        {"options B", S::options, [](Harness& h) { pad(h, PadButton::b); }, S::menu},
        {"options A with no frame shown only shows it", S::options, [](Harness& h) { pad(h, PadButton::a); },
         S::options},
        {"options Up and Enter work the back button", S::options,
         [](Harness& h) {
             // From no frame shown, Up goes straight to the back button, and Enter then presses
             // it.
             key(h, Key::up);
             key(h, Key::enter);
         },
         S::menu},
        {"replays B", S::replays, [](Harness& h) { pad(h, PadButton::b); }, S::menu},
        {"leaderboards B", S::leaderboards, [](Harness& h) { pad(h, PadButton::b); }, S::menu},
        {"gamecenter B", S::gamecenter, [](Harness& h) { pad(h, PadButton::b); }, S::menu, PlatformKind::ios},
        {"gamecenter Down three times frames the back button, A presses it", S::gamecenter,
         [](Harness& h) {
             key(h, Key::down);
             key(h, Key::down);
             key(h, Key::down);
             pad(h, PadButton::a);
         },
         S::menu, PlatformKind::ios},
    };
    for (const Transition& t : table) {
        SCOPED_TRACE(t.name);
        // Each row gets its own harness, so that a screen, a flag or a quit counted in one row
        // cannot carry over into the next.
        Harness h(t.platform);
        h.enter(t.from);
        // Set after entering, so that the row's value stands whatever entering left in the flag,
        // and before the step, so that the buttons' first frame already runs with it.
        h.world.app.replaying = t.replaying ? 1 : 0;
        h.step();  // buttons take their places in their first frame
        t.trigger(h);
        // Both outcomes check the quit count: a row that names a screen must get there with no
        // quit, and a row without one must ask to quit exactly once.
        if (t.to) {
            EXPECT_EQ(h.world.screen(), *t.to);
            EXPECT_EQ(h.system.quits, 0);
        } else {
            EXPECT_EQ(h.system.quits, 1);
        }
        // Leaving a replay also has to clear the flag. The same back button leads to the replays
        // while it is set and to the menu once it is 0, so a flag left at 1 would keep the player
        // from getting back to the menu.
        if (t.replaying) {
            EXPECT_EQ(h.world.app.replaying, 0);
        }
    }
}

TEST(FrontFlow, BootGoesToTheMenu) {
    Harness h;
    h.boot();
    EXPECT_EQ(h.world.screen(), Screen::menu);
}

// A button that counts its actions and stays on the screen.
class countbutton final : public touchbutton {
public:
    countbutton() : touchbutton(sprites::button_help, Placement::layout) {}
    int actions = 0;

private:
    // Counting instead of changing the screen keeps the button alive, so one test can follow it
    // through several taps.
    void action() override { ++actions; }
};

// A screen holding one counting button, already entered and stepped once, so that each test starts
// with a button that has not been touched.
class TouchButton : public ::testing::Test {
protected:
    // The change is made to this test's own copy of the table: the stats screen is filled with the
    // counting button in place of its usual contents.
    static ScreenTable with_button() {
        ScreenTable t = make_screen_table();
        t[static_cast<std::size_t>(Screen::stats)].populate = [](World& w) { w.create<countbutton>(100, 100); };
        return t;
    }
    // The harness must be declared before the reference, since members are set up in the order of
    // declaration: entered() uses the harness to make the button that b then refers to. The button
    // belongs to the harness's world, so b holds as long as the test stays on this screen.
    TouchButton() : h(PlatformKind::linux, with_button()), b(entered(h)) {}
    static countbutton& entered(Harness& harness) {
        harness.enter(Screen::stats);
        harness.step();
        return harness.only<countbutton>();
    }
    Harness h;
    countbutton& b;
    // The button is created at 100, 100, so 110, 110 falls on it and 400, 400 is well clear of it.
    Frame on() { return Frame().pointer(110, 110); }
    Frame off() { return Frame().pointer(400, 400); }
};

TEST_F(TouchButton, PressOnThenReleaseOnActsAndShowsTheReleasedLookAgain) {
    h.step(on().touch_down());
    // While the finger is down on the button, touched and the picture's frame are both 1. The
    // release gives one action and puts the frame back to 0.
    EXPECT_EQ(b.touched, 1);
    EXPECT_EQ(b.frame(), 1);
    h.step(on().touch_up());
    EXPECT_EQ(b.actions, 1);
    EXPECT_EQ(b.frame(), 0);
}

TEST_F(TouchButton, PressOnSlideOffReleaseElsewhereDoesNothing) {
    h.step(on().touch_down());
    // Sliding off clears touched while the finger is still down, so the release that follows finds
    // nothing to act on.
    h.step(off().touch_held());
    EXPECT_EQ(b.touched, 0);
    EXPECT_EQ(b.frame(), 0);
    h.step(off().touch_up());
    EXPECT_EQ(b.actions, 0);
    // Sliding back on does not re-arm it: only a press does.
    h.step(off().touch_down());
    // The press landed elsewhere, so holding and releasing over the button leaves the count at 0.
    h.step(on().touch_held());
    h.step(on().touch_up());
    EXPECT_EQ(b.actions, 0);
    EXPECT_EQ(b.frame(), 0);
}

TEST_F(TouchButton, ATapElsewhereAfterATapOnItDoesNotActAgain) {
    h.step(on().touch_down());
    h.step(on().touch_up());
    // A finger lands elsewhere and is dragged back on: the jump away disarmed it.
    h.step(off().touch_down());
    // The pointer jumps from 400, 400 to 110, 110 in the same step as the release, with no held
    // step between. If the first tap left the button armed, this release would count as a second
    // action.
    h.step(on().touch_up());
    // Still the one action of the first tap.
    EXPECT_EQ(b.actions, 1);
}

TEST(FrontButtons, EachBuildOffersItsOwnWaysOut) {
    struct Row {
        PlatformKind kind;
        bool exit, rank, gamecenter, window_sizes, tilt;
    };
    using P = PlatformKind;
    // The columns follow the struct: exit, rank, gamecenter, window_sizes, tilt. On ios the
    // gamecenter button takes the place of rank, and storeapp has neither of them nor an exit.
    const Row rows[] = {
        {P::windows, true, true, false, true, false},  {P::macos, true, true, false, true, false},
        {P::linux, true, true, false, true, false},    {P::android, true, true, false, false, true},
        {P::ios, false, false, true, false, true},     {P::storeapp, false, false, false, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(platform_name(r.kind)));
        Harness h(r.kind);
        h.enter(Screen::menu);
        h.step();
        EXPECT_EQ(h.world.exists<menuexit>(), r.exit);
        EXPECT_EQ(h.world.exists<rank>(), r.rank);
        EXPECT_EQ(h.world.exists<gamecenter>(), r.gamecenter);
        h.enter(Screen::options);
        // The four window buttons are counted together, so a build that offers just some of them,
        // say three, matches neither 4 nor 0 and fails.
        EXPECT_EQ(h.world.count<size640x360>() + h.world.count<size854x480>() +
                      h.world.count<size1280x720>() + h.world.count<fullscreen>(),
                  r.window_sizes ? 4 : 0);
        EXPECT_EQ(h.world.exists<tilttoggle>(), r.tilt);
        // This step draws the options screen. The checks after it show that the choices are also
        // drawn with their labels, or are absent from the picture, and not merely that the objects
        // exist.
        h.step();
        EXPECT_EQ(h.canvas.find_text("640 x 360") != nullptr, r.window_sizes);
        EXPECT_EQ(h.canvas.find_text("Tilt Control") != nullptr, r.tilt);
    }
}

TEST(FrontButtons, MuteButtonsFollowTheirFlagsAndStoreThem) {
    Harness h;
    h.enter(Screen::options);
    h.step();
    EXPECT_EQ(h.only<musicmute>().sprite_index, &sprites::music_on);
    // Music has to be playing first, so that muting has something to stop.
    h.audio.play_music("music_menu", true);
    click<musicmute>(h);
    // Muting does three things: it sets the flag, stores it and stops the music. The button's
    // picture is checked after one more step.
    EXPECT_EQ(h.world.app.musicmute, 1);
    EXPECT_EQ(h.saved("musicmute"), 1);
    EXPECT_EQ(h.audio.music, "");
    h.step();
    EXPECT_EQ(h.only<musicmute>().sprite_index, &sprites::music_off);
    click<musicmute>(h);
    // The last entry of the log is compared, because the log already holds the start made by the
    // test itself. Unmuting has to start the menu music again, looped.
    EXPECT_EQ(h.audio.log.back(), "play music_menu loop");
    EXPECT_EQ(h.saved("musicmute"), 0);

    click<soundmute>(h);
    h.step();
    EXPECT_EQ(h.saved("soundmute"), 1);
    EXPECT_EQ(h.only<soundmute>().sprite_index, &sprites::sound_off);
    // A change made elsewhere shows at once.
    h.world.app.soundmute = 0;
    // No click here: the step alone brings the picture back in line with the flag, so the button
    // does not keep a state of its own that could differ from it.
    h.step();
    EXPECT_EQ(h.only<soundmute>().sprite_index, &sprites::sound_on);
}

TEST(QuitConfirm, StartsTheMenuMusicOnlyWhenItIsOnAndSilent) {
    struct Row {
        std::string name;
        int musicmute;
        bool playing;
        bool starts;
    };
    // Both conditions have to hold for a start: the mute flag is 0 and the menu music is not
    // playing yet.
    const Row rows[] = {
        {"muted stays silent", 1, false, false},
        {"playing is not restarted", 0, true, false},
        {"silent and on starts it", 0, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Harness h;
        h.world.app.musicmute = r.musicmute;
        if (r.playing) h.audio.play_music("music_menu", true);
        // Cleared after the music was started for the row, so that the log holds just what
        // entering the screen adds. Otherwise the row with music playing would find the test's own
        // start and fail.
        h.audio.log.clear();
        h.enter(Screen::quitconfirm);
        h.step();
        // The whole log is compared, so a second start, or any other logged call, fails as well.
        EXPECT_EQ(h.audio.log, r.starts ? std::vector<std::string>{"play music_menu loop"}
                                        : std::vector<std::string>{});
    }
}

TEST(QuitConfirm, AsksAboveItsLogoAndShowsItsHint) {
    Harness h;
    h.enter(Screen::quitconfirm);
    h.step();
    // An ASSERT, because the next line reads through the pointer and must not run when the text is
    // missing.
    ASSERT_NE(h.canvas.find_text("Really quit?"), nullptr);
    EXPECT_EQ(h.canvas.find_text("Really quit?")->font, Font::regular);
    const DrawCall* hint = h.canvas.find_text("A = QUIT, B = MENU");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->align, Align::right);
    // The hint is placed from the right and bottom edges of the view and aligned right, so x is
    // where the text ends. In a view of 640 by 360 that would be 616, 312.
    EXPECT_DOUBLE_EQ(hint->x, h.world.view.w - 24);
    EXPECT_DOUBLE_EQ(hint->y, h.world.view.h - 48);
}

// Only a run pauses when the window loses the focus: the menus and the result screens go on
// exactly as they would have without it (no quitting, no page change, no pause).
TEST(FrontFlow, LosingTheWindowFocusChangesNothingOutsideARun) {
    for (Screen s : {Screen::menu, Screen::options, Screen::stats, Screen::help, Screen::gameover,
                     Screen::rushgameover, Screen::pacgameover}) {
        SCOPED_TRACE(screen_name(s));
        // Two harnesses go through the same steps and differ in a single frame. Comparing them
        // with each other needs no expected values for each screen, and whatever changes by itself
        // over time changes in both.
        Harness with, without;
        for (Harness* h : {&with, &without}) {
            h->enter(s);
            h->step(Frame().pad(0), 5);
        }
        // One step loses the focus and the other harness takes a plain step, so both stay level at
        // 5 + 1 + 30 = 36 steps.
        with.step(Frame().pad(0).lose_focus());
        without.step(Frame().pad(0));
        // Thirty more steps give a delayed effect, such as a late change of screen, time to show.
        with.step(Frame().pad(0), 30);
        without.step(Frame().pad(0), 30);
        EXPECT_EQ(with.world.screen(), without.world.screen());
        EXPECT_EQ(with.world.run.pause, without.world.run.pause);
        EXPECT_EQ(with.system.quits, 0);
        // A change of page leaves the screen as it is, so the drawn texts are compared too.
        EXPECT_EQ(with.canvas.texts(), without.canvas.texts());
    }
}

}  // namespace
}  // namespace quorvex::testing
