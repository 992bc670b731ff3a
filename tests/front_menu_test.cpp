// The main menu's list and selector, the music entry's guard, the mode pictures, and the
// gamepad watcher's choice of gamepad.
#include "front_support.h"
#include "frontend/controlpaddebug.h"
#include "frontend/buttons.h"
#include "frontend/menudraw.h"
#include "frontend/menurow.h"

namespace quorvex::testing {
namespace {

class MenuList : public ::testing::Test {
protected:
    // No frame is run here, so the tests can count frames from entry; the stick's four-frame
    // rhythm and the music entry's wait depend on that.
    MenuList() { h.enter(Screen::menu); }
    // It returns a reference, so tests can also place the selector directly.
    Num& selector() { return h.world.app.selectorpos; }
    // The stick is read in every fourth frame; these are the three idle frames before it.
    void idle_until_stick_poll() { h.step(3); }
    Harness h;
};

TEST_F(MenuList, ArrowKeysWrapAroundBothEnds) {
    EXPECT_EQ(selector(), 1);
    h.step(Frame().press(Key::up));
    EXPECT_EQ(selector(), 8);
    h.step(Frame().press(Key::down));
    EXPECT_EQ(selector(), 1);
    // Both keys in one frame cancel out, even at the first entry where Up alone would wrap to 8.
    h.step(Frame().press(Key::up).press(Key::down));
    EXPECT_EQ(selector(), 1);
}

TEST_F(MenuList, DownAndTheStickInOneFrameMoveTwiceAndWrapToTheFirstEntry) {
    // The two moves are added before the wrap is applied once: 7 becomes 9 and 8 becomes 10, and
    // both go to 1. A wrap after each move would take 8 to 1 and then on to 2.
    for (int from : {7, 8}) {
        SCOPED_TRACE(from);
        // Entering again starts the stick's four-frame count afresh for each case. The selector is
        // placed after it, since entry puts it at 1.
        h.enter(Screen::menu);
        selector() = from;
        idle_until_stick_poll();
        h.step(Frame().press(Key::down).stick(0, 0.9));
        EXPECT_EQ(selector(), 1);
    }
}

TEST_F(MenuList, AHeldStickWalksOneEntryEveryFourFrames) {
    // Eight frames hold two readings of the stick, so the selector goes from 1 to 3; the four
    // frames after it hold one.
    h.step(Frame().stick(0, 0.8), 8);
    EXPECT_EQ(selector(), 3);
    h.step(Frame().stick(0, -0.8), 4);
    EXPECT_EQ(selector(), 2);
    h.step(Frame().stick(0, 0.7), 8);  // not past the threshold
    EXPECT_EQ(selector(), 2);
}

TEST_F(MenuList, AInTheFrameOfDownActsOnTheNewEntry) {
    // Down moves the selector from 1 to 2 before A is looked at, so it is ENDLESS that opens.
    h.step(Frame().press(Key::down).pad_press(PadButton::a));
    EXPECT_EQ(h.world.screen(), Screen::game);
}

TEST_F(MenuList, TheMusicEntryIgnoresAForFifteenFramesAfterEachSwitch) {
    // Entry 5 is the music switch. Its wait also runs from entering the menu, before any switch
    // has been made.
    selector() = 5;
    h.step(14);
    h.step(Frame().pad_press(PadButton::a));  // the 15th frame
    EXPECT_EQ(h.world.app.musicmute, 0);
    h.step(Frame().pad_press(PadButton::a));  // the 16th
    EXPECT_EQ(h.world.app.musicmute, 1);
    EXPECT_EQ(h.saved("musicmute"), 1);
    // Drawn white, then once more in red over itself: the selected entry.
    std::vector<Color> drawn;
    // find_text gives a single call, so the calls are gathered by hand to see both colours and
    // their order.
    for (const auto& c : h.canvas.calls)
        if (c.kind == DrawCall::Kind::text && c.name == "MUSIC OFF") drawn.push_back(c.color);
    EXPECT_EQ(drawn, (std::vector<Color>{white, red}));
    // This press comes 11 frames after the switch and is ignored. The next comes 6 frames later,
    // in the 17th, and works, so an ignored press does not start the wait again.
    h.step(10);
    h.step(Frame().pad_press(PadButton::a));
    EXPECT_EQ(h.world.app.musicmute, 1);
    h.step(5);
    h.step(Frame().pad_press(PadButton::a));
    EXPECT_EQ(h.world.app.musicmute, 0);
    // Switching the music back on starts the menu's track at once, as the last thing logged.
    EXPECT_EQ(h.audio.log.back(), "play music_menu loop");
}

TEST_F(MenuList, ShowsEveryEntryAndThePictureOfTheSelectedModeOnly) {
    h.step();
    // The view need not begin at 0, so the list and the picture are measured from its top.
    const double top = h.world.view.y;
    const DrawCall* rush = h.canvas.find_text("RUSH");
    ASSERT_NE(rush, nullptr);
    EXPECT_EQ(rush->font, Font::large);
    EXPECT_DOUBLE_EQ(rush->y, top + 174);
    for (const char* t : {"ENDLESS", "PACIFISM", "STATS", "MUSIC ON", "HELP", "CREDITS", "QUIT"})
        EXPECT_NE(h.canvas.find_text(t), nullptr) << t;
    EXPECT_NE(h.canvas.find_text("A = ENTER"), nullptr);

    // It gives the first mode picture drawn, or null. The canvas holds the latest frame only, as
    // entry 4 must find none after entry 3 has drawn one.
    auto picture = [&]() -> const DrawCall* {
        for (const auto& c : h.canvas.calls)
            if (c.kind == DrawCall::Kind::sprite && c.name.find("_picture") != std::string::npos) return &c;
        return nullptr;
    };
    const char* names[] = {"rush_picture", "endless_picture", "pacifism_picture"};
    for (int entry = 1; entry <= 8; ++entry) {
        SCOPED_TRACE(entry);
        selector() = entry;
        h.step();
        const DrawCall* p = picture();
        // Only the first three entries are modes; the others must show no picture, and names has
        // no element for them.
        if (entry > 3) {
            EXPECT_EQ(p, nullptr);
            continue;
        }
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->name, names[entry - 1]);
        EXPECT_EQ(p->frame, 0);
        EXPECT_DOUBLE_EQ(p->x, 480);
        EXPECT_DOUBLE_EQ(p->y, top + 200);
        EXPECT_DOUBLE_EQ(p->xscale, 1.65);
        EXPECT_DOUBLE_EQ(p->alpha, 0.75);
    }
}

// The watcher reads the gamepads of the frame in which its screen was asked for.
void enter_with(Harness& h, Screen s, Frame pads) {
    h.world.goto_screen(s);
    // The change takes effect in this step, so the new screen's watcher starts with these gamepads
    // already connected.
    h.step(pads);
}

// The bottom row (quit, options, help, the Theatre, credits, the boards) for the keys.
TEST_F(MenuList, LeftAndRightFrameTheBottomRowAndEnterPressesTheFramedButton) {
    menurowfocus* row = h.world.first<menurowfocus>();
    ASSERT_NE(row, nullptr);
    // With nothing framed yet, Right begins at the left end of the row; Left from there goes round
    // to the right end.
    h.step(Frame().press(Key::right));
    EXPECT_NE(row->focused()->as<menuexit>(), nullptr);  // from the left
    h.step(Frame().press(Key::left));
    EXPECT_NE(row->focused()->as<rank>(), nullptr);  // and round
    h.step(Frame().press(Key::left));  // credits
    h.step(Frame().press(Key::left));
    // The cast gives null for any other button, so this checks which button is framed before Enter
    // is pressed.
    ASSERT_NE(row->focused()->as<replaysbuttonmenu>(), nullptr);
    // The list's selector is still on entry 1, so this shows that a framed button takes Enter
    // ahead of the list.
    h.step(Frame().press(Key::enter));
    EXPECT_EQ(h.world.screen(), Screen::replays);  // not the list's RUSH
}

TEST_F(MenuList, UpOrDownHandsTheKeysBackToTheList) {
    h.step(Frame().press(Key::right));
    // The key that leaves the row also moves the list in the same frame, from 1 round to 8.
    h.step(Frame().press(Key::up));
    EXPECT_EQ(h.world.first<menurowfocus>()->focused(), nullptr);
    EXPECT_EQ(selector(), 8);
    h.step(Frame().press(Key::enter));
    EXPECT_EQ(h.world.screen(), Screen::quitconfirm);  // the list's QUIT, not the row's quit
}

TEST_F(MenuList, TheStickHeldOverWalksTheRowAndAPressesTheFramedButton) {
    idle_until_stick_poll();
    // The first reading frames the left end of the row. The four frames after it hold one more
    // reading, which moves the frame to the options button.
    h.step(Frame().stick(0.9, 0));
    h.step(Frame().stick(0.9, 0), 4);
    EXPECT_NE(h.world.first<menurowfocus>()->focused()->as<settings>(), nullptr);
    h.step(Frame().pad_press(PadButton::a));
    EXPECT_EQ(h.world.screen(), Screen::options);
}

TEST(GamepadWatcher, TakesTheHighestSlotAtStartAndTheLowestWhenItIsLost) {
    Harness h;
    h.enter(Screen::menu);
    // The selector is moved off 1 so that its return to 1 on the next screen can be seen.
    h.world.app.selectorpos = 4;
    enter_with(h, Screen::stats, Frame().pad(1).pad(3));
    EXPECT_EQ(h.world.app.gpi, 3);
    EXPECT_EQ(h.world.app.selectorpos, 1);
    // The pause is cleared by hand, so a pause seen later can only come from losing the gamepad.
    h.world.run.pause = 0;

    h.step(Frame().pad(1).pad(3));
    EXPECT_EQ(h.world.run.pause, 0);
    // Slot 3 is gone and slots 1 and 2 are there: the lowest is taken in the same frame, so the
    // search is already over when it is checked.
    h.step(Frame().pad(1).pad(2));
    EXPECT_EQ(h.world.app.gpi, 1);
    EXPECT_EQ(h.only<controlpaddebug>().tryconnect, 0);
    EXPECT_EQ(h.world.run.pause, 1);  // finding one does not unpause
    // The new gamepad is the one listened to.
    h.step(Frame().pad(1).pad(2).pad_press(PadButton::b, 2));
    EXPECT_EQ(h.world.screen(), Screen::stats);
    h.step(Frame().pad(1).pad(2).pad_press(PadButton::b, 1));
    EXPECT_EQ(h.world.screen(), Screen::menu);
}

TEST(GamepadWatcher, WithNoGamepadThePauseHoldsAndTheSearchGoesOn) {
    Harness h;
    h.enter(Screen::help);
    h.step(5);
    EXPECT_EQ(h.world.run.pause, 1);
    // 0 is also a real slot, so gpi alone does not tell that a gamepad is there; tryconnect does.
    EXPECT_EQ(h.world.app.gpi, 0);
    EXPECT_EQ(h.only<controlpaddebug>().tryconnect, 1);
    h.step(Frame().pad(2));
    EXPECT_EQ(h.world.app.gpi, 2);
    EXPECT_EQ(h.only<controlpaddebug>().tryconnect, 0);
}

TEST(GamepadWatcher, HintsPerScreen) {
    struct Row {
        Screen screen;
        const char* hint;
    };
    const Row rows[] = {{Screen::menu, "A = ENTER"},        {Screen::stats, "A/B = MENU"},
                        {Screen::help, "A = NEXT, B = MENU"}, {Screen::helppac, "A/B = MENU"},
                        {Screen::credits, "A = NEXT, B = MENU"}, {Screen::quitconfirm, "A = QUIT, B = MENU"}};
    for (const Row& r : rows) {
        // Each row gets its own harness, so no screen or page carries over to the next hint.
        Harness h;
        h.enter(r.screen);
        h.step();
        EXPECT_NE(h.canvas.find_text(r.hint), nullptr) << r.hint;
    }
    Harness h;
    h.enter(Screen::credits);
    // The credits' hint depends on the page: after A turns to the second one, A leads to the menu
    // as B does.
    h.step(Frame().pad_press(PadButton::a));
    EXPECT_NE(h.canvas.find_text("A/B = MENU"), nullptr);
}

}  // namespace
}  // namespace quorvex::testing
