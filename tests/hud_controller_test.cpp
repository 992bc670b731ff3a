// The Endless run controller: run start, the chain window, the HUD and its pop-ups.
#include <string>
#include <vector>

#include "arena/player.h"
#include "harness.h"
#include "modes/energymonitor.h"

namespace quorvex::testing {
namespace {

// Plays the Endless screen frame by frame and checks the run controller from outside. Tests write
// the shared run state between frames, step, and read back what was drawn, sounded, saved or
// changed. The growing pop-ups share one growth count but end by countdowns of their own, and a
// pause holds both. start resets the run, so changes to it come after start, while saved values
// come before.
class Endless : public ::testing::Test {
protected:
    void start() { h.enter(Screen::game); }
    RunState& run() { return h.world.run; }
    player& ship() { return h.only<player>(); }
    // The pop-up of that name drawn in the last frame, or null.
    [[nodiscard]] const DrawCall* popup(std::string_view text) const { return h.canvas.find_text(text); }
    // Counts over the whole log, not just the last frame. Only the beginning of a line is
    // compared, because a number follows the name, as in "sound newhighscore 10"; a longer name
    // with the same beginning would be counted too.
    [[nodiscard]] int sounds(std::string_view name) const {
        int n = 0;
        for (const auto& line : h.audio.log) n += line.rfind("sound " + std::string(name), 0) == 0 ? 1 : 0;
        return n;
    }
    Harness h;
};

TEST_F(Endless, HighScorePopUpGrowsAndFadesForFortyFrames) {
    start();
    run().score = 10;  // no stored best: the first points beat it
    for (int k = 0; k < 40; ++k) {
        h.step();
        const DrawCall* hs = popup("HIGH SCORE");
        ASSERT_NE(hs, nullptr) << k;
        EXPECT_EQ(Num(hs->scale), 0.25 + 0.03 * k) << k;
        EXPECT_EQ(Num(hs->alpha), 1 - 0.022 * k) << k;
        EXPECT_EQ(hs->font, Font::hud);
        EXPECT_EQ(hs->align, Align::center);
        EXPECT_EQ(Num(hs->x), ship().x);
        EXPECT_EQ(Num(hs->y), ship().y - 64);
    }
    // The score still beats the best on this 41st frame, but the pop-up does not start again.
    h.step();
    EXPECT_EQ(popup("HIGH SCORE"), nullptr);
}

TEST_F(Endless, AChainRestartsTheSharedGrowthButNotTheHighScoreCountdown) {
    start();
    run().score = 10;
    h.step(10);  // "HIGH SCORE" shown on k = 0..9
    // A request to the controller, which shows "CHAIN" in the next step and sets this back to 0.
    run().chained = 1;
    h.step();
    ASSERT_NE(popup("CHAIN"), nullptr);
    ASSERT_NE(popup("HIGH SCORE"), nullptr);
    EXPECT_EQ(run().chained, 0);
    // "HIGH SCORE" is drawn before the chain is taken up, so it meets the restart one frame on.
    EXPECT_EQ(Num(popup("HIGH SCORE")->scale), 0.25 + 0.03 * 10);
    EXPECT_EQ(Num(popup("CHAIN")->scale), 0.25);
    EXPECT_EQ(Num(popup("CHAIN")->alpha), 1);
    h.step();
    for (const char* text : {"CHAIN", "HIGH SCORE"}) {
        EXPECT_EQ(Num(popup(text)->scale), 0.28) << text;
        EXPECT_EQ(Num(popup(text)->alpha), 0.978) << text;
    }
    // 10 + 1 + 1 + 28 = 40 frames since it appeared, so the restart gave it no extra time. Its
    // size counts from the chain instead and stands at 0.25 + 0.03 * 29 = 1.12.
    h.step(28);  // "HIGH SCORE" reaches its own 40th frame
    ASSERT_NE(popup("HIGH SCORE"), nullptr);
    EXPECT_EQ(Num(popup("HIGH SCORE")->scale), 0.25 + 0.03 * 29);
    h.step();
    EXPECT_EQ(popup("HIGH SCORE"), nullptr);
    ASSERT_NE(popup("CHAIN"), nullptr);
    // "CHAIN" began on frame 11, and this is frame 50, the last of its forty.
    h.step(9);
    EXPECT_NE(popup("CHAIN"), nullptr);
    h.step();
    EXPECT_EQ(popup("CHAIN"), nullptr);
}

TEST_F(Endless, PauseFreezesThePopUpAndDrawsTheOverlay) {
    start();
    run().score = 10;
    h.step(6);  // k = 5
    run().pause = 1;
    for (int i = 0; i < 20; ++i) {
        h.step();
        const DrawCall* hs = popup("HIGH SCORE");
        ASSERT_NE(hs, nullptr);
        EXPECT_EQ(Num(hs->scale), 0.25 + 0.03 * 5);
        EXPECT_EQ(Num(hs->alpha), 1 - 0.022 * 5);
    }
    const ViewRect v = h.world.view;
    bool dimmed = false, banner = false;
    // The overlay's parts are found by look and place, whatever their order among the calls. The
    // dimming has fixed corners, while the banner is placed from the view and needs the view's
    // origin added.
    for (const DrawCall& c : h.canvas.calls) {
        if (c.kind == DrawCall::Kind::rect && c.color == black && Num(c.alpha) == 0.5 && c.x == 0 &&
            c.y == 0 && Num(c.x2) == 2080 && Num(c.y2) == 1312)
            dimmed = true;
        if (c.kind == DrawCall::Kind::sprite && c.name == "pausebanner" && Num(c.alpha) == 0.6 &&
            Num(c.x) == v.x + v.w / 2 && Num(c.y) == v.y + v.h / 3.25)
            banner = true;
    }
    EXPECT_TRUE(dimmed);
    EXPECT_TRUE(banner);
    const DrawCall* menu = popup("A = MENU");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Num(menu->alpha), 0.5);
    EXPECT_EQ(Num(menu->y), v.y + v.h / 1.5);

    // Six frames were shown before the pause and 34 follow, which makes forty; the twenty paused
    // ones do not count.
    run().pause = 0;
    h.step(34);  // k = 6..39
    ASSERT_NE(popup("HIGH SCORE"), nullptr);
    EXPECT_EQ(Num(popup("HIGH SCORE")->alpha), 1 - 0.022 * 39);
    EXPECT_EQ(popup("A = MENU"), nullptr);
    h.step();
    EXPECT_EQ(popup("HIGH SCORE"), nullptr);
}

TEST_F(Endless, StoredBestStaysOnTheHudAndSoundsOnceWhenBeaten) {
    // Saved before start, to be there when the run loads its best.
    h.save("hscore", 500);
    start();
    run().score = 500;  // equal is not beaten
    h.step(5);
    EXPECT_EQ(sounds("newhighscore"), 0);
    EXPECT_EQ(popup("HIGH SCORE"), nullptr);
    ASSERT_NE(popup("HS: 500"), nullptr);

    run().score = 1200;
    h.step();
    EXPECT_EQ(h.audio.log.back(), "sound newhighscore 10");
    // Beats the best by more and steps past the pop-up's forty frames: neither may bring a second
    // sound.
    run().score = 5000;
    h.step(60);
    EXPECT_EQ(sounds("newhighscore"), 1);
    // The HUD keeps the best as it was loaded, 500, even with the score at 5000.
    const DrawCall* best = popup("HS: 500");
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->align, Align::right);
    EXPECT_EQ(Num(best->x), h.world.view.x + h.world.view.w - 16);
    const DrawCall* score = popup("5,000");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(Num(score->y), h.world.view.y + h.world.view.h - 50);
}

TEST_F(Endless, MutedSoundStillShowsThePopUp) {
    start();
    h.world.app.soundmute = 1;
    run().score = 10;
    h.step();
    // Muting keeps the sound out of the log altogether, while the pop-up does not depend on it.
    EXPECT_EQ(sounds("newhighscore"), 0);
    EXPECT_NE(popup("HIGH SCORE"), nullptr);
}

TEST_F(Endless, NormalRunCountsAPlayAndAReplayDoesNot) {
    h.save("normplays", 7);
    start();
    // No frame has been stepped yet: entering the screen alone raises 7 to 8 and saves it.
    EXPECT_EQ(h.saved("normplays"), 8);
    EXPECT_EQ(h.only<energymonitor>().normplays, 8);

    // Set before the second start, because the play is counted on entry. The monitor still loads
    // the stored 8 but leaves it as it is.
    h.world.app.replaying = 1;
    start();
    EXPECT_EQ(h.saved("normplays"), 8);
    EXPECT_EQ(h.only<energymonitor>().normplays, 8);
}

TEST_F(Endless, MultiplierTextSeparatesThousands) {
    start();
    run().multiplier = 1000;
    h.step();
    const ViewRect v = h.world.view;
    const DrawCall* found = nullptr;
    // The height is part of the match because 1000 is also a milestone, and its banner draws the
    // same text near the ship in this frame.
    for (const DrawCall& c : h.canvas.calls)
        if (c.kind == DrawCall::Kind::text && c.name == "x 1,000" && Num(c.y) == v.y + 8) found = &c;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->align, Align::left);
    EXPECT_EQ(Num(found->x), v.x + 40);
}

TEST_F(Endless, RunStartResetsTheRunAndTheChainWindowFallsFromThere) {
    // Every value here differs from what a new run has, so each check after start shows a real
    // reset.
    run().score = 99;
    run().multiplier = 30;
    run().chaintimer = 12;
    run().chained = 1;
    run().pause = 1;
    start();
    EXPECT_EQ(run().score, 0);
    EXPECT_EQ(run().multiplier, 1);
    EXPECT_EQ(run().chained, 0);
    EXPECT_EQ(run().pause, 0);
    EXPECT_EQ(run().chaintimer, 0);
    // With no chain made the window does not stop at 0 but falls by 1 in each unpaused frame.
    h.step();
    EXPECT_EQ(run().chaintimer, -1);
    h.step();
    EXPECT_EQ(run().chaintimer, -2);
    run().pause = 1;
    h.step(3);
    EXPECT_EQ(run().chaintimer, -2);
}

}  // namespace
}  // namespace quorvex::testing
