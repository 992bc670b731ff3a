// The real text entry: while it is on, SDL's key events are typing and nothing else, so
// the keys that edit the name never also steer, confirm or quit behind the dialog.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/sdl/sdl_input.h"
#include "sdl_env.h"

namespace quorvex {
namespace {

// Pushes made-up SDL events into the queue and checks how one poll() sorts them, with text entry
// on or off. Each test calls start(), and in one case stop(), before it pushes anything, then
// reads the single InputFrame that poll() gathers from the whole batch. SDL is started and shut
// down around each test, so no queued event or text mode carries over to the next.
class TextEntrySdl : public ::testing::Test {
protected:
    void SetUp() override {
        testing::use_dummy_drivers();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        input = std::make_unique<SdlInput>();
    }
    void TearDown() override {
        // The input object goes while SDL is still up; left to the fixture's destructor, it would
        // be destroyed after SDL_Quit().
        input.reset();
        SDL_Quit();
    }
    static void key(SDL_Scancode sc, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = sc;
        e.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&e);
    }
    static void text(const char* t) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event was zeroed and the copy stops one byte short of the buffer, so the text stays
        // terminated; anything longer is cut off.
        std::strncpy(e.text.text, t, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }
    static void click(bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        SDL_PushEvent(&e);
    }
    std::unique_ptr<SdlInput> input;
};

TEST_F(TextEntrySdl, WhileOnKeysAreTypingOnly) {
    input->start();
    EXPECT_TRUE(input->active());
    text("Ace");
    key(SDL_SCANCODE_A, true);
    key(SDL_SCANCODE_BACKSPACE, true);
    // An auto-repeated press deletes too: one fresh press and this repeat give the two backspaces
    // expected below.
    key(SDL_SCANCODE_BACKSPACE, true, true);
    key(SDL_SCANCODE_ESCAPE, true);
    key(SDL_SCANCODE_RETURN, true);
    key(SDL_SCANCODE_ESCAPE, false);
    click(true);
    click(false);
    const InputFrame f = input->poll();
    EXPECT_EQ(f.typing.text, "Ace");
    EXPECT_EQ(f.typing.backspaces, 2);
    EXPECT_TRUE(f.typing.escape);
    EXPECT_TRUE(f.typing.enter);
    EXPECT_TRUE(f.pressed.none());
    EXPECT_TRUE(f.released.none());
    EXPECT_TRUE(f.held.none());
    EXPECT_FALSE(f.pointer_pressed || f.pointer_released || f.pointer_held);
    EXPECT_FALSE(input->requests().quit);
}

TEST_F(TextEntrySdl, WhenOffTheKeysAreTheGamesAndNothingIsTyped) {
    input->start();
    input->stop();
    EXPECT_FALSE(input->active());
    text("x");
    key(SDL_SCANCODE_ESCAPE, true);
    const InputFrame f = input->poll();
    EXPECT_TRUE(f.typing.text.empty());
    EXPECT_FALSE(f.typing.escape);
    EXPECT_TRUE(f.was_pressed(Key::escape));
}

}  // namespace
}  // namespace quorvex
