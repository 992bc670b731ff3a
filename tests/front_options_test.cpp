// The options screen's slider and reset, the window-size buttons, and the views that the
// menu and the arenas set up for each build.
#include <string>
#include <vector>

#include "front_support.h"
#include "frontend/buttons.h"
#include "frontend/display_setup.h"
#include "frontend/keyfocus.h"
#include "frontend/options.h"

namespace quorvex::testing {
namespace {

// Each test starts on the options page after one frame has run, so the controls stand in place and
// the canvas already holds that frame's text. The numbers below all follow from a track 192 pixels
// long that spans the scales 0.5 to 1.5: scale = 0.5 + knob / 192, so a knob at 96 gives 1.
class Slider : public ::testing::Test {
protected:
    Slider() {
        h.enter(Screen::options);
        // StartsAtTheStoredKnobAndSitsUnderTheSoundButton reads the canvas without a step of its
        // own, so this frame must have been drawn before the test body begins.
        h.step();
    }
    optionsslider& slider() { return h.only<optionsslider>(); }
    // The knob's point on the track's top edge, offset by (dx, dy).
    Frame near_knob(double dx, double dy) {
        // The knob is kept as a distance from the slider's left end, not as a screen position, so
        // the two are added to find where to press.
        return at_screen(h, (slider().x + slider().knob).raw() + dx, slider().y.raw() + dy);
    }
    std::string scale_text() {
        // rfind with position 0 is a prefix test: only a text that begins with "X " counts, and
        // the first one wins. With no such text the result is empty, which fails a comparison with
        // any expected label.
        for (const auto& t : h.canvas.texts())
            if (t.rfind("X ", 0) == 0) return t;
        return "";
    }
    Harness h;
};

TEST_F(Slider, StartsAtTheStoredKnobAndSitsUnderTheSoundButton) {
    EXPECT_EQ(slider().x, h.only<soundmute>().x);
    EXPECT_EQ(slider().y, h.only<soundmute>().y + 152);
    EXPECT_EQ(slider().knob, 96);
    EXPECT_EQ(scale_text(), "X 1");
    EXPECT_NE(h.canvas.find_text("Pad Scale"), nullptr);
}

// The pointer goes far outside the track on both sides, so the knob has to be clamped: -500 gives
// knob 0 and scale 0.5, 2000 gives knob 192 and scale 1.5. The held frames have y = 0, well away
// from where the drag began, because once a drag runs only the horizontal position counts.
TEST_F(Slider, DraggedPastEitherEndItStopsAtHalfAndOneAndAHalf) {
    h.step(near_knob(0, 10).touch_down());
    h.step(at_screen(h, -500, 0).touch_held());
    EXPECT_EQ(scale_text(), "X 0.50");
    EXPECT_EQ(h.world.app.controlscale, 0.5);
    EXPECT_EQ(h.saved("controlscale"), 0.5);
    EXPECT_EQ(h.saved("sliderdistance"), 0);
    h.step(at_screen(h, 2000, 0).touch_held());
    EXPECT_EQ(scale_text(), "X 1.50");
    EXPECT_EQ(h.saved("controlscale"), 1.5);
    EXPECT_EQ(h.saved("sliderdistance"), 192);
    // Released: the knob stays where it was let go.
    h.step(at_screen(h, 2000, 0).touch_up());
    // Were the drag still running, a pointer held at x = 0 would pull the knob from 192 to 0. That
    // it stays shows the release ended the drag.
    h.step(at_screen(h, 0, 0).touch_held());
    EXPECT_EQ(slider().knob, 192);
}

// The grab distance is a strict limit: exactly 32 is outside and 31.9 is inside. Both sides are
// pressed so that a change from "less than" to "at most" shows up.
TEST_F(Slider, APressThirtyTwoPixelsFromTheKnobsPointStartsNoDrag) {
    h.step(near_knob(0, 32).touch_down());
    // A drag would move the knob to 0 here, as x = 0 is not right of the track's start. The
    // unchanged 96 therefore proves that the press at 32 did not take hold.
    h.step(at_screen(h, 0, 0).touch_held());
    EXPECT_EQ(slider().knob, 96);
    h.step(near_knob(0, 31.9).touch_down());
    EXPECT_TRUE(slider().dragging);
}

TEST_F(Slider, ResetPutsTheKnobBackAndTheNextFrameStoresIt) {
    h.step(near_knob(0, 0).touch_down());
    h.step(at_screen(h, 0, 0).touch_held());
    h.step(at_screen(h, 0, 0).touch_up());
    // The knob must really have left 96 first, or its return to 96 after the click would prove
    // nothing.
    ASSERT_EQ(h.saved("sliderdistance"), 0);
    reset& button = h.only<reset>();
    EXPECT_EQ(button.x, slider().x);
    EXPECT_EQ(button.y, slider().y + 40);
    click(h, button);
    EXPECT_EQ(slider().knob, 96);
    // The click moves the knob at once, but the saved distance and scale are checked only after
    // this further frame, in which the slider writes them.
    h.step();
    EXPECT_EQ(h.saved("sliderdistance"), 96);
    EXPECT_EQ(h.saved("controlscale"), 1);
    EXPECT_EQ(scale_text(), "X 1");
}

TEST_F(Slider, ThePreviewPadFollowsThePointerWithinItsRing) {
    const optionsbackpad& base = h.only<optionsbackpad>();
    optionstoppad& top = h.only<optionstoppad>();
    // The preview is anchored to the view's bottom right corner, 144 in from both edges, and not
    // to fixed page coordinates, so it moves when the view changes shape.
    EXPECT_EQ(base.x, h.world.view.x + h.world.view.w - 144);
    EXPECT_EQ(base.y, h.world.view.y + h.world.view.h - 144);
    h.only<optionsslider>().knob = 192;  // the slider sets the scale 1.5 in its draw
    h.step(at_screen(h, base.x.raw(), base.y.raw()).touch_down());
    // At 90 the pointer is already past the 84 pixel ring (56 x 1.5) but still under the 96 pixel
    // limit (64 x 1.5), and the pad sits exactly under it. The ring takes over only beyond the
    // larger limit.
    h.step(at_screen(h, base.x.raw() + 90, base.y.raw()).touch_held());  // within 64 x 1.5
    EXPECT_EQ(top.x, base.x + 90);
    // The pointer is 200 straight below the base, so the pad keeps that direction and is pulled in
    // to 84: no sideways offset and 84 down.
    h.step(at_screen(h, base.x.raw(), base.y.raw() + 200).touch_held());  // beyond: held on the 56 x 1.5 ring
    EXPECT_NEAR(top.x.raw(), base.x.raw(), 1e-9);
    EXPECT_NEAR(top.y.raw(), base.y.raw() + 84, 1e-9);
    EXPECT_EQ(top.image_xscale, 1.5);
    // A frame with no touch puts the pad back on its base.
    h.step();
    EXPECT_EQ(top.x, base.x);
    EXPECT_EQ(top.y, base.y);
}

// ---- by keys and gamepad

// The page as a player at the keyboard or with a gamepad alone finds it.
class OptionsKeys : public ::testing::Test {
protected:
    // TEST_F builds the fixture without arguments, so its tests run on a desktop build, where the
    // page has the four window-size buttons. The touch build's test makes its own Harness instead.
    explicit OptionsKeys(PlatformKind kind = PlatformKind::linux) : h(kind) {
        h.enter(Screen::options);
        h.step();
    }
    // Looked up anew on each call, so that a test which boots again and reopens the page gets the
    // slider of the new page.
    optionsslider& slider() { return h.only<optionsslider>(); }
    void press(Key k, int times = 1) {
        // Every press has a frame to itself, so pressing seven times counts as seven separate
        // presses and not as one key held down.
        for (int i = 0; i < times; ++i) h.step(Frame().press(k));
    }
    // The stick held over for four frames: it is read in exactly one of them.
    void stick(double x, double y) { h.step(Frame().stick(x, y), 4); }
    // The rectangles of the frame round a control, drawn in the last frame.
    int frame_lines_round(const Instance& control) {
        int n = 0;
        for (const auto& c : h.canvas.calls)
            if (c.kind == DrawCall::Kind::rect && c.x < control.x.raw() && c.y < control.y.raw() &&
                c.x2 > control.x.raw() && c.y2 > control.y.raw())
                ++n;
        return n;
    }
    Harness h;
};

// Every way off the page without the pointer. Escape keeps its meaning between runs: quit.
TEST(OptionsWayOut, EveryKeyAndPadPathLeavesThePage) {
    struct Row {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the harness they
        // act on is made afresh for each row and passed in.
        void (*go)(Harness&);
        Screen to;
        bool quits;
    };
    const Row rows[] = {
        {"Up frames the back button, Enter presses it",
         [](Harness& h) {
             // With no control framed yet, Up goes to the last one in the order, which is the back
             // button.
             h.step(Frame().press(Key::up));
             h.step(Frame().press(Key::enter));
         },
         Screen::menu, false},
        {"Down through every control to the back button, then Enter",
         [](Harness& h) {
             // The desktop page has nine controls and the back button is the ninth, so a control
             // added or removed changes this count.
             for (int i = 0; i < 9; ++i) h.step(Frame().press(Key::down));
             h.step(Frame().press(Key::enter));
         },
         Screen::menu, false},
        {"gamepad B, the frame hidden", [](Harness& h) { h.step(Frame().pad_press(PadButton::b)); }, Screen::menu,
         false},
        {"the stick up frames the back button, A presses it",
         [](Harness& h) {
             h.step(Frame().stick(0, -0.9), 4);
             h.step(Frame().pad_press(PadButton::a));
         },
         Screen::menu, false},
        {"Escape quits", [](Harness& h) { h.step(Frame().press(Key::escape)); }, Screen::options, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Harness h;
        h.enter(Screen::options);
        h.step();
        r.go(h);
        // One more frame without input runs before the checks, so a screen change that takes
        // effect only after the frame of the press is seen too.
        h.step();
        EXPECT_EQ(h.world.screen(), r.to);
        // The comparison works both ways: the Escape row must ask to quit, and the other rows must
        // leave the page without doing so.
        EXPECT_EQ(h.system.quits > 0, r.quits);
    }
}

// A tenth of scale is 19.2 pixels of track. One step right from 96 gives 115.2 and 1.1; three
// steps left from there give 57.6 and 0.8. From 0.8 the right end is only seven steps away, and
// from there the left end is ten, so twenty presses each way run well into the clamps.
TEST_F(OptionsKeys, LeftAndRightMoveTheFramedKnobATenthAtATimeAndStoreIt) {
    press(Key::down, 7);  // Music, 640 x 360, Sound, 854 x 480, 1280 x 720, Fullscreen, the slider
    press(Key::right);
    EXPECT_NEAR(slider().knob.raw(), 115.2, 1e-9);
    EXPECT_EQ(h.world.app.controlscale, 1.1);
    EXPECT_EQ(h.world.app.sliderdistance, 115.2);
    EXPECT_EQ(h.saved("controlscale"), 1.1);
    EXPECT_EQ(h.saved("sliderdistance"), 115.2);
    h.step();
    EXPECT_NE(h.canvas.find_text("X 1.10"), nullptr);
    press(Key::left, 3);
    EXPECT_EQ(h.saved("controlscale"), 0.8);
    // Held at both ends of the track.
    press(Key::right, 20);
    EXPECT_EQ(slider().knob, 192);
    EXPECT_EQ(h.saved("controlscale"), 1.5);
    press(Key::left, 20);
    EXPECT_EQ(slider().knob, 0);
    EXPECT_EQ(h.saved("controlscale"), 0.5);
    EXPECT_EQ(h.saved("sliderdistance"), 0);
    EXPECT_EQ(h.world.screen(), Screen::options);
    // The next start finds the knob where the keys left it.
    press(Key::right, 2);
    // The values in memory are set back to the defaults on purpose. After the boot, 38.4 and 0.7
    // can then come only from the save, not from what the last page left behind.
    h.world.app.sliderdistance = 96;
    h.world.app.controlscale = 1;
    h.boot();
    h.enter(Screen::options);
    h.step();
    EXPECT_NEAR(slider().knob.raw(), 38.4, 1e-9);
    EXPECT_EQ(h.world.app.controlscale, 0.7);
}

TEST_F(OptionsKeys, AKnobLeftBetweenTenthsGoesToTheNextOneAndTheStickMovesItToo) {
    press(Key::down, 7);
    // Dragged by the pointer to 37 pixels: between 0.6 (19.2) and 0.7 (38.4).
    h.step(at_screen(h, (slider().x + slider().knob).raw(), slider().y.raw() + 5).touch_down());
    // The pointer can leave the knob anywhere, here at a scale of about 0.693. Right then goes to
    // 38.4, a move of only 1.4 pixels, rather than adding a full 19.2 to reach 56.2: the keys land
    // on whole tenths.
    h.step(at_screen(h, slider().x.raw() + 37, 0).touch_held());
    h.step(at_screen(h, slider().x.raw() + 37, 0).touch_up());
    ASSERT_EQ(slider().knob, 37);
    press(Key::right);
    EXPECT_NEAR(slider().knob.raw(), 38.4, 1e-9);
    press(Key::left);
    EXPECT_NEAR(slider().knob.raw(), 19.2, 1e-9);
    stick(0.9, 0);
    EXPECT_NEAR(slider().knob.raw(), 38.4, 1e-9);
    // One call moves the knob by one tenth however many frames it holds the stick, so getting from
    // 38.4 by way of 19.2 to 0 takes two calls.
    stick(-0.9, 0);
    stick(-0.9, 0);
    EXPECT_EQ(slider().knob, 0);
    EXPECT_EQ(h.saved("controlscale"), 0.5);
}

TEST_F(OptionsKeys, UpAndDownFrameTheControlsInReadingOrder) {
    pagefocus& focus = h.only<pagefocus>();
    // The expected order, taken from the live page. The pointers hold only while this page stays
    // open, which is why the test never leaves it.
    const std::vector<const Instance*> order{
        h.world.first<musicmute>(),  h.world.first<size640x360>(),  h.world.first<soundmute>(),
        h.world.first<size854x480>(), h.world.first<size1280x720>(), h.world.first<fullscreen>(),
        h.world.first<optionsslider>(), h.world.first<reset>(),       h.world.first<menu>()};
    for (std::size_t k = 0; k < order.size(); ++k) {
        SCOPED_TRACE(k);
        press(Key::down);
        // focused() does not hand back an Instance pointer, so it is cast across to one before its
        // address is compared with the control's.
        EXPECT_EQ(dynamic_cast<const Instance*>(focus.focused()), order[k]);
        EXPECT_EQ(frame_lines_round(*order[k]), 3);
    }
    press(Key::down);  // round to the first
    EXPECT_EQ(dynamic_cast<const Instance*>(focus.focused()), order.front());
    // The order is a ring in both directions: Down from the last control has just framed the
    // first, and Up from there frames the last again.
    press(Key::up);
    EXPECT_EQ(dynamic_cast<const Instance*>(focus.focused()), order.back());
    // Sideways keys on a button move neither the frame nor anything else.
    press(Key::right);
    EXPECT_EQ(dynamic_cast<const Instance*>(focus.focused()), order.back());
    EXPECT_EQ(h.world.screen(), Screen::options);
}

TEST(OptionsKeysOnTouchBuilds, TheTiltToggleTakesTheWindowSizesPlace) {
    // The fixture would give a desktop page, so this test opens its own on a touch build. Six
    // controls are expected there: one toggle stands where the desktop has four size buttons.
    Harness h(PlatformKind::android);
    h.enter(Screen::options);
    h.step();
    pagefocus& focus = h.only<pagefocus>();
    const std::vector<const Instance*> order{h.world.first<musicmute>(), h.world.first<tilttoggle>(),
                                             h.world.first<soundmute>(), h.world.first<optionsslider>(),
                                             h.world.first<reset>(), h.world.first<menu>()};
    for (std::size_t k = 0; k < order.size(); ++k) {
        SCOPED_TRACE(k);
        // Each turn holds the stick for four frames but moves the frame by one control only, so
        // the index and the frame stay in step.
        h.step(Frame().stick(0, 0.9), 4);
        EXPECT_EQ(dynamic_cast<const Instance*>(focus.focused()), order[k]);
    }
    // Gamepad A on the toggle switches the steering and stores it.
    h.step(Frame().press(Key::up));
    h.step(Frame().press(Key::up));
    h.step(Frame().press(Key::up));
    h.step(Frame().press(Key::up));
    ASSERT_EQ(dynamic_cast<const Instance*>(focus.focused()), order[1]);
    // The toggle flips a value, so the test makes sure it starts at 1; otherwise the 0 below could
    // be the old state.
    ASSERT_EQ(h.world.app.tilt, 1);
    h.step(Frame().pad_press(PadButton::a));
    EXPECT_EQ(h.world.app.tilt, 0);
    EXPECT_EQ(h.saved("tilt"), 0);
}

TEST_F(OptionsKeys, EnterOrAWorksTheFramedButtonAsAClickDoes) {
    press(Key::down);  // Music
    press(Key::enter);
    EXPECT_EQ(h.world.app.musicmute, 1);
    EXPECT_EQ(h.saved("musicmute"), 1);
    h.step(Frame().pad_press(PadButton::a));
    EXPECT_EQ(h.world.app.musicmute, 0);
    // Unmuting has to start the menu's music again as well as clear the flag.
    EXPECT_EQ(h.audio.music, "music_menu");
    press(Key::down);  // 640 x 360
    h.step(Frame().pad_press(PadButton::a));
    EXPECT_EQ(h.display.window_w, 640);
    EXPECT_EQ(h.display.window_h, 360);
    EXPECT_EQ(h.saved("resw"), 640);
}

TEST_F(OptionsKeys, TheFrameShowsOnlyOnceTheKeysAreUsedAndAClickHidesIt) {
    const musicmute& music = h.only<musicmute>();
    // A frame without any input must not bring the frame up; only a key or the gamepad does.
    h.step();
    EXPECT_EQ(frame_lines_round(music), 0);
    press(Key::enter);  // shows the frame on the first control, presses nothing
    EXPECT_EQ(h.world.app.musicmute, 0);
    EXPECT_EQ(frame_lines_round(music), 3);
    // Press and release take a frame each, as a real click does. The lines are counted in the
    // second, so the frame has to be gone by then.
    h.step(Frame().pointer(700, 40).touch_down());
    h.step(Frame().pointer(700, 40).touch_up());
    EXPECT_EQ(frame_lines_round(music), 0);
    // A click shows no frame on the page at all.
    for (const auto& c : h.canvas.calls) EXPECT_NE(c.kind, DrawCall::Kind::rect);
}

// The view is always 854 wide here and takes its height from the window's shape: 854 x 360 / 640 =
// 480.375, and 854 x 1200 / 1920 = 533.75. It stays centred on a page 480 high, so a taller view
// starts above zero, at -26.875 for full screen.
TEST(WindowSize, EachButtonStoresItsSizeAndSetsWindowAndView) {
    struct Row {
        const char* name;
        void (*press)(Harness&);
        int w, h;
        bool full;
        double view_h;
    };
    const Row rows[] = {
        {"640 x 360", [](Harness& h) { click<size640x360>(h); }, 640, 360, false, 480.375},
        {"854 x 480", [](Harness& h) { click<size854x480>(h); }, 854, 480, false, 480},
        {"1280 x 720", [](Harness& h) { click<size1280x720>(h); }, 1280, 720, false, 480.375},
        {"Fullscreen", [](Harness& h) { click<fullscreen>(h); }, 1920, 1200, true, 533.75},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Harness h;
        // The display is 16:10 while the 640 and 1280 buttons are 16:9, so the Fullscreen row gets
        // a view height of its own and cannot pass with another row's shape.
        h.display.display_w = 1920;
        h.display.display_h = 1200;
        h.enter(Screen::options);
        h.step();
        r.press(h);
        EXPECT_EQ(h.display.window_w, r.w);
        EXPECT_EQ(h.display.window_h, r.h);
        EXPECT_EQ(h.display.full, r.full);
        EXPECT_EQ(h.saved("resw"), r.w);
        EXPECT_EQ(h.saved("resh"), r.h);
        EXPECT_EQ(h.saved("fullscreen"), r.full ? 1 : 0);
        EXPECT_DOUBLE_EQ(h.world.view.w, 854);
        EXPECT_DOUBLE_EQ(h.world.view.h, r.view_h);
        EXPECT_DOUBLE_EQ(h.world.view.y, (480 - r.view_h) / 2);
        // The bottom row follows the new view in the next frame.
        h.step();
        // The back button keeps 85 above the view's bottom edge. In full screen that is -26.875 +
        // 533.75 - 85 = 421.875.
        EXPECT_DOUBLE_EQ(h.only<menu>().y.raw(), h.world.view.y + h.world.view.h - 85);
    }
}

// The builds differ in what they take from the save. Desktop ignores a stored size and opens at
// 1280 x 720 but keeps the full-screen flag; the store app uses the stored size and ignores the
// flag. Phones leave the window alone and shape the view by the display.
TEST(MenuSetup, SizesTheWindowOncePerRunForEachBuild) {
    struct Row {
        const char* name;
        PlatformKind kind;
        std::vector<std::pair<const char*, double>> stored;
        int window_w, window_h;  // 0: the window is left alone
        bool full;
        double view_h;
    };
    using P = PlatformKind;
    const Row rows[] = {
        {"desktop opens at 1280 x 720", P::linux, {{"resw", 640}, {"resh", 360}}, 1280, 720, false, 480.375},
        {"desktop keeps full screen", P::windows, {{"fullscreen", 1}}, 1280, 720, true, 480.375},
        {"store app takes the display", P::storeapp, {}, 1920, 1080, false, 480.375},
        {"store app takes its stored size", P::storeapp, {{"resw", 1024}, {"resh", 768}, {"fullscreen", 1}},
         1024, 768, false, 640.5},
        {"store app: nonsense is kept usable", P::storeapp, {{"resw", 0}, {"resh", -40}}, 640, 360, false,
         480.375},
        // The view takes the stored shape; the window keeps that shape inside the display.
        {"store app: beyond the display", P::storeapp, {{"resw", 1e9}, {"resh", 1e9}}, 1080, 1080, false,
         854},
        {"phones fit the display", P::ios, {}, 0, 0, false, 1080 * 854.0 / 1920},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Harness h(r.kind);
        // Zero marks a window nobody has sized, so the phone row can show that the menu did not
        // touch it.
        h.display.window_w = h.display.window_h = 0;
        // The save has to be filled before the menu opens, since its first opening is what sizes
        // the window.
        for (const auto& [key, v] : r.stored) h.save(key, v);
        h.enter(Screen::menu);
        h.step();
        EXPECT_EQ(h.display.window_w, r.window_w);
        EXPECT_EQ(h.display.window_h, r.window_h);
        EXPECT_EQ(h.display.full, r.full);
        EXPECT_DOUBLE_EQ(h.world.view.w, 854);
        EXPECT_DOUBLE_EQ(h.world.view.h, r.view_h);
        EXPECT_DOUBLE_EQ(h.world.view.y, (480 - r.view_h) / 2);
        // The next visits leave the window as the player has it now.
        h.display.window_w = 800;
        h.enter(Screen::menu);
        h.step();
        EXPECT_EQ(h.display.window_w, 800);
    }
}

// Phones pick the view by the display, desktop and the store app by the window size. The pairs 800
// and 799, and 480 and 479, stand on either side of a limit in width: 799 x 600 falls to an 854
// wide view, 600 x 854 / 799 = 641.301627 high, while 479 x 320 falls back to 1024 x 576.
TEST(ArenaView, SizePerBuildAndWindow) {
    struct Row {
        PlatformKind kind;
        int display_w, display_h;
        double resw, resh;
        double view_w, view_h;
    };
    using P = PlatformKind;
    const Row rows[] = {
        {P::android, 800, 480, 0, 0, 1024, 576},
        {P::ios, 480, 320, 0, 0, 624, 416},
        {P::ios, 960, 640, 0, 0, 624, 416},
        {P::ios, 1136, 640, 0, 0, 738, 416},
        {P::ios, 1024, 768, 0, 0, 1024, 768},
        {P::ios, 2048, 1536, 0, 0, 1024, 768},
        {P::ios, 1334, 750, 0, 0, 1024, 576},  // the screen's own view
        {P::linux, 1920, 1080, 1280, 720, 1024, 576},
        {P::macos, 1920, 1080, 800, 600, 1024, 768},
        {P::windows, 1920, 1080, 640, 360, 854, 480.375},
        {P::storeapp, 1920, 1080, 799, 600, 854, 641.301627},
        {P::linux, 1920, 1080, 480, 320, 624, 416},
        {P::linux, 1920, 1080, 479, 320, 1024, 576},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(platform_name(r.kind)) + " " + std::to_string(r.display_w) + "x" +
                     std::to_string(r.display_h) + " window " + std::to_string(r.resw));
        Harness h(r.kind);
        h.display.display_w = r.display_w;
        h.display.display_h = r.display_h;
        // Set directly, without the menu or a save, and before the arena opens, because the view
        // is worked out on opening. The checks need no step for the same reason.
        h.world.app.resw = r.resw;
        h.world.app.resh = r.resh;
        h.enter(Screen::game);
        EXPECT_DOUBLE_EQ(h.world.view.w, r.view_w);
        // The table gives 641.301627 rounded to six places, so an exact comparison would fail.
        EXPECT_NEAR(h.world.view.h, r.view_h, 1e-6);
    }
}

TEST(ArenaView, ADesktopRunThroughTheMenuSeesTenTwentyFourByFiveSeventySix) {
    Harness h;
    h.boot();
    // This press only claims the gamepad for slot 0; it takes the second one to start the run.
    h.step(Frame().pad_press(PadButton::a, 0));
    h.step(Frame().pad_press(PadButton::a, 0));  // after the watcher took slot 0
    // The menu's view is 854 wide, so the sizes below mean something only once an arena is really
    // open.
    ASSERT_TRUE(is_arena(h.world.screen()));
    EXPECT_DOUBLE_EQ(h.world.view.w, 1024);
    EXPECT_DOUBLE_EQ(h.world.view.h, 576);
}

// A window system keeps a full-screen window at the display's size (the test display drops
// a size asked for meanwhile): the size buttons leave full screen first.
TEST(WindowSize, ASizeButtonAfterFullScreenLeavesItAndSizesTheWindow) {
    Harness h;
    h.display.display_w = 1920;
    h.display.display_h = 1200;
    h.enter(Screen::options);
    h.step();
    click<fullscreen>(h);
    ASSERT_TRUE(h.display.full);
    // The order inside the button matters: asking for 854 x 480 while still in full screen would
    // be dropped, and the window would not have that size after leaving it.
    click<size854x480>(h);
    EXPECT_FALSE(h.display.full);
    EXPECT_EQ(h.display.window_width(), 854);
    EXPECT_EQ(h.display.window_height(), 480);
    EXPECT_EQ(h.saved("resw"), 854);
    EXPECT_EQ(h.saved("resh"), 480);
    EXPECT_EQ(h.saved("fullscreen"), 0);
}

// A display too small for the window: the window stays inside it, in its own shape, and the
// views keep their sizes, letterboxed into it.
TEST(DisplaySetup, ASmallDisplayFitsTheWindowAndKeepsTheViews) {
    Harness h;
    h.display.display_w = 1024;
    h.display.display_h = 768;
    h.boot();
    h.step();
    // The size asked for and the size shown are kept apart. 1280 x 720 shrinks by 1024 / 1280 =
    // 0.8 to 1024 x 576, but resw and resh keep the full size, and the views are worked out from
    // those.
    EXPECT_EQ(h.world.app.resw, 1280);
    EXPECT_EQ(h.world.app.resh, 720);
    EXPECT_EQ(h.display.window_w, 1024);
    EXPECT_EQ(h.display.window_h, 576);
    EXPECT_DOUBLE_EQ(h.world.view.w, 854);
    EXPECT_DOUBLE_EQ(h.world.view.h, 480.375);
    // The screen changes within the same run, so the arena starts from the sizes the menu has just
    // set rather than from values given by the test.
    h.world.goto_screen(Screen::game);
    h.step();
    EXPECT_DOUBLE_EQ(h.world.view.w, 1024);
    EXPECT_DOUBLE_EQ(h.world.view.h, 576);

    // The options' 1280 x 720 is stored as asked and shown within the display.
    h.world.goto_screen(Screen::options);
    h.step();
    click<size1280x720>(h);
    // Only the window is cut down to the display; storing 1024 instead would lose the player's
    // choice when the display is larger next time.
    EXPECT_EQ(h.saved("resw"), 1280);
    EXPECT_EQ(h.world.app.resw, 1280);
    EXPECT_EQ(h.world.app.resh, 720);
    EXPECT_EQ(h.display.window_w, 1024);
    EXPECT_EQ(h.display.window_h, 576);
    EXPECT_DOUBLE_EQ(h.world.view.h, 480.375);
}

// The program opens its window as the menu's first opening will set it up, so the window
// never jumps from one size to another.
TEST(DisplaySetup, TheWindowOpensAsTheMenuWillSetItUp) {
    struct Row {
        const char* name;
        PlatformKind kind;
        int display_w, display_h;
        std::vector<std::pair<const char*, double>> stored;
        int w, h;
        bool full;
    };
    using P = PlatformKind;
    const Row rows[] = {
        {"desktop", P::linux, 1920, 1080, {{"resw", 640}, {"resh", 360}}, 1280, 720, false},
        {"desktop in full screen", P::macos, 1920, 1080, {{"fullscreen", 1}}, 1280, 720, true},
        {"desktop on a small display", P::windows, 1024, 768, {}, 1024, 576, false},
        {"store app, stored size", P::storeapp, 1920, 1080, {{"resw", 1024}, {"resh", 768}, {"fullscreen", 1}},
         1024, 768, false},
        {"store app, no save file", P::storeapp, 1600, 900, {}, 1600, 900, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Harness h(r.kind);
        h.display.display_w = r.display_w;
        h.display.display_h = r.display_h;
        for (const auto& [key, v] : r.stored) h.save(key, v);
        // Worked out from the build, the display and the save alone, before anything has booted.
        // It must follow the same rules as the menu: the small display shrinks 1280 x 720 to 1024
        // x 576, and the store app without a save takes the whole 1600 x 900.
        const WindowSetup opening = opening_window(r.kind, h.display, h.storage);
        EXPECT_EQ(opening.w, r.w);
        EXPECT_EQ(opening.h, r.h);
        EXPECT_EQ(opening.fullscreen, r.full);
        // The display is put in the state the program would open it in. The menu then does its own
        // setup on the first frame, and if the two disagree on size or full screen the checks
        // after it fail.
        h.display.window_w = opening.w;
        h.display.window_h = opening.h;
        h.display.full = opening.fullscreen;
        h.boot();
        h.step();
        EXPECT_EQ(h.display.window_w, opening.w);
        EXPECT_EQ(h.display.window_h, opening.h);
        EXPECT_EQ(h.display.full, opening.fullscreen);
    }
}

}  // namespace
}  // namespace quorvex::testing
