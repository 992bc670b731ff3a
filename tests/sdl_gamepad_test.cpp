// The real gamepad path: SDL virtual joysticks plugged in and out while SdlInput polls.
#include <SDL.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/controller_mappings.h"
#include "harness.h"
#include "platform/sdl/sdl_input.h"
#include "sdl_env.h"

namespace quorvex {
namespace {

// Each test gets its own SDL session and SdlInput, and at most one virtual pad. A device of -1 and
// a null joy mean no pad is plugged in, and TearDown relies on that to know what is left to undo.
class Gamepads : public ::testing::Test {
protected:
    void SetUp() override {
        // The driver variables have to be in the environment before SDL starts the subsystems that
        // read them.
        testing::use_dummy_drivers();
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        input = std::make_unique<SdlInput>();
    }
    void TearDown() override {
        // Undone in reverse: the handle is closed before its device is detached, and SdlInput is
        // destroyed while SDL is still running. The two checks also cover a test that stopped
        // halfway through attach().
        if (joy) SDL_JoystickClose(joy);
        if (device >= 0) SDL_JoystickDetachVirtual(device);
        input.reset();
        SDL_Quit();
    }

    // Plugs in a pad that SDL sees as a game controller with every standard button and axis.
    void attach() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // The counts are the ends of SDL's enums, so any SDL_CONTROLLER axis or button value
        // serves directly as an index on this pad.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Quorvex test pad";
        device = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device, 0) << SDL_GetError();
        joy = SDL_JoystickOpen(device);
        ASSERT_NE(joy, nullptr) << SDL_GetError();
    }
    void detach() {
        SDL_JoystickClose(joy);
        // Cleared at once so that TearDown does not close the handle a second time; device follows
        // only after the detach succeeds.
        joy = nullptr;
        ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
        device = -1;
    }
    // Sets a button and lets SDL turn the change into events, as a frame's pump would.
    void button(SDL_GameControllerButton b, bool down) {
        // Setting the button only stores its state; the pump makes the event. Pumping on every
        // call keeps a press and release within one frame as two events, where otherwise the
        // second state would overwrite the first.
        SDL_JoystickSetVirtualButton(joy, b, down ? 1 : 0);
        SDL_PumpEvents();
    }

    std::unique_ptr<SdlInput> input;
    int device = -1;
    SDL_Joystick* joy = nullptr;
};

TEST_F(Gamepads, PlugInFillsSlotZeroAndUnplugEmptiesIt) {
    EXPECT_FALSE(input->poll().pad_connected(0));
    attach();
    InputFrame f = input->poll();
    EXPECT_TRUE(f.pad_connected(0));
    EXPECT_FALSE(f.pad_connected(1));

    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 20000);
    // The pump inside button() delivers the stick's move as well.
    button(SDL_CONTROLLER_BUTTON_A, true);
    f = input->poll();
    // Asserted first, so that the zeros after the unplug prove a reset and not a pad that never
    // reported anything.
    ASSERT_TRUE(f.pad(0).held.any());
    ASSERT_NE(f.pad(0).left_x, 0);

    detach();
    f = input->poll();
    EXPECT_FALSE(f.pad_connected(0));
    // Both the guarded reading and the raw slot are empty: nothing lingers from the pad.
    for (const GamepadState& p : {f.pad(0), f.pads[0]}) {
        EXPECT_EQ(p.left_x, 0);
        EXPECT_EQ(p.left_y, 0);
        EXPECT_TRUE(p.held.none());
        EXPECT_TRUE(p.pressed.none());
        // Button A was still down at the unplug, yet no release is reported for it.
        EXPECT_TRUE(p.released.none());
    }
}

struct ButtonCase {
    SDL_GameControllerButton sdl;
    PadButton game;
};

class PadButtons : public Gamepads, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(PadButtons, PressAndReleaseInOneFrameBothShow) {
    attach();
    // Takes in the newly plugged pad, so the next poll holds only what the test does.
    input->poll();
    button(GetParam().sdl, true);
    button(GetParam().sdl, false);
    const InputFrame f = input->poll();
    EXPECT_TRUE(f.pad_pressed(0, GetParam().game));
    EXPECT_TRUE(f.pad_released(0, GetParam().game));
    // Held follows the final state, which is up. Comparing held states between the two polls would
    // miss this tap altogether.
    EXPECT_FALSE(f.pad(0).held.test(static_cast<std::size_t>(GetParam().game)));
}

TEST_P(PadButtons, EdgesLastOneFrameAndHoldingLastsUntilRelease) {
    attach();
    input->poll();
    const auto b = static_cast<std::size_t>(GetParam().game);

    button(GetParam().sdl, true);
    InputFrame f = input->poll();
    EXPECT_TRUE(f.pad(0).pressed.test(b));
    EXPECT_TRUE(f.pad(0).held.test(b));
    EXPECT_EQ(f.pad(0).pressed.count(), 1u) << "only the pressed button";

    // Nothing happened since the last poll: the edge is gone but the hold stays.
    f = input->poll();
    EXPECT_FALSE(f.pad(0).pressed.test(b));
    EXPECT_TRUE(f.pad(0).held.test(b));

    button(GetParam().sdl, false);
    f = input->poll();
    EXPECT_TRUE(f.pad(0).released.test(b));
    EXPECT_FALSE(f.pad(0).held.test(b));

    f = input->poll();
    EXPECT_FALSE(f.pad(0).released.test(b));
}

INSTANTIATE_TEST_SUITE_P(AbStart, PadButtons,
                         ::testing::Values(ButtonCase{SDL_CONTROLLER_BUTTON_A, PadButton::a},
                                           ButtonCase{SDL_CONTROLLER_BUTTON_B, PadButton::b},
                                           ButtonCase{SDL_CONTROLLER_BUTTON_START, PadButton::start}),
                         [](const auto& param_info) {
                             // SDL's own button names, such as "start", become the test name
                             // suffixes.
                             return std::string(SDL_GameControllerGetStringForButton(param_info.param.sdl));
                         });

TEST_F(Gamepads, ButtonsTheGameHasNoRuleForAreNotReported) {
    attach();
    input->poll();
    button(SDL_CONTROLLER_BUTTON_X, true);
    const InputFrame f = input->poll();
    EXPECT_TRUE(f.pad(0).pressed.none());
    EXPECT_TRUE(f.pad(0).held.none());
}

TEST_F(Gamepads, LeftStickReadsMinusOneToOnePositiveRightAndDown) {
    attach();
    input->poll();
    const struct {
        Sint16 raw;
        double expect;
    } cases[] = {{0, 0}, {32767, 1}, {-32768, -1}, {16384, 0.5}, {-8192, -0.25}};
    for (const auto& c : cases) {
        // SDL's raw y grows downward already, like the game's.
        SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, c.raw);
        // Y gets minus half of x, so swapped axes or a wrong sign would show: raw 16384 gives x
        // 0.5 and y -8192, or -0.25. The negation is done in int, so -32768 becomes 16384 without
        // overflow.
        SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(-c.raw / 2));
        SDL_PumpEvents();
        const InputFrame f = input->poll();
        // The tolerance absorbs the uneven range of Sint16, where 32767 / 32768 is 0.99997.
        EXPECT_NEAR(f.pad(0).left_x, c.expect, 1e-3) << "raw " << c.raw;
        EXPECT_NEAR(f.pad(0).left_y, -c.expect / 2, 1e-3) << "raw " << c.raw;
    }
}

// Not a gamepad, but the same poll: the window losing the keyboard reaches the game in the
// frame it happens, and only in that frame.
TEST_F(Gamepads, AWindowThatLosesTheFocusSaysSoForOneFrame) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    // Gaining the focus must not raise the flag; this poll also empties the queue before the loss
    // is pushed.
    EXPECT_FALSE(input->poll().focus_lost);
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    EXPECT_TRUE(input->poll().focus_lost);
    EXPECT_FALSE(input->poll().focus_lost);
}

// The player's own mappings in the save folder: read up to 4 MB, and a file of one byte more,
// a pipe or a directory in its place is not read (a pipe would hang the start).
TEST_F(Gamepads, OwnMappingsAreReadFromARegularFileOfAtMostFourMegabytes) {
    // A pad of its own for each file: SDL counts a mapping only the first time it sees its pad.
    int pads = 0;
    const auto mapping = [&pads] {
        char guid[33];
        std::snprintf(guid, sizeof guid, "03000000aaaa0000bbbb0000%08x", ++pads);
        return std::string(guid) + ",Quorvex test db pad,a:b0,b:b1,start:b6,leftx:a0,lefty:a1,platform:Linux,\n";
    };
    // A mapping, then long comment lines up to `size` bytes: few lines, since SDL looks for
    // each line's end from where it stands, which a sanitizer's strict string checks make a
    // walk through the whole rest of the file.
    const auto file_of = [&](std::size_t size) {
        std::string text = mapping();
        const std::string comment = "#" + std::string(65534, '#') + "\n";
        while (text.size() + comment.size() <= size) text += comment;
        text.resize(size, '#');
        return text;
    };
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        int loaded;
        bool noticed;
    };
    const Case cases[] = {
        {"absent", [](const std::filesystem::path&) {}, 0, false},
        {"small", [&](const std::filesystem::path& p) { std::ofstream(p, std::ios::binary) << mapping(); }, 1, false},
        {"4 MB",
         [&](const std::filesystem::path& p) { std::ofstream(p, std::ios::binary) << file_of(max_controller_mappings); },
         1, false},
        {"4 MB and a byte",
         [&](const std::filesystem::path& p) { std::ofstream(p, std::ios::binary) << file_of(max_controller_mappings + 1); },
         0, true},
        {"a sparse gigabyte",
         [](const std::filesystem::path& p) {
             std::ofstream(p, std::ios::binary) << "";
             std::filesystem::resize_file(p, std::uintmax_t{1} << 30);
         },
         0, true},
        {"a pipe", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, 0, true},
        {"a directory", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir d;
        c.make(d.path() / "gamecontrollerdb.txt");
        std::FILE* notices = std::tmpfile();
        ASSERT_NE(notices, nullptr);
        const SdlInput own(controller_mappings(d.str(), notices));
        EXPECT_EQ(own.mappings_loaded(), c.loaded);
        EXPECT_EQ(std::ftell(notices) > 0, c.noticed);
        std::fclose(notices);
    }
}

}  // namespace
}  // namespace quorvex
