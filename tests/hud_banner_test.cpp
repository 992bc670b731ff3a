// The multiplier milestone banners.
#include <optional>
#include <string>

#include "arena/player.h"
#include "arena/spawners.h"
#include "harness.h"
#include "modes/banners.h"
#include "modes/popup.h"

namespace quorvex::testing {
namespace {

// Watches the milestone banners through the draw calls of the last frame. A test enters the game
// screen with start, which also sets the multiplier, steps some frames and looks for text at a
// fixed offset from the ship. start has to come first, because the lookup needs the one player of
// that screen. The last test needs no world and draws a pop-up straight onto a canvas.
class Banners : public ::testing::Test {
protected:
    void start(Num multiplier) {
        h.enter(Screen::game);
        // A quiet arena: no hazards or bombs come to end the run while a banner is watched.
        h.world.each<enemyspawner>([](Instance& s) { s.destroy(); });
        h.world.each<bombspawner>([](Instance& s) { s.destroy(); });
        h.world.run.multiplier = multiplier;  // the run controller has just set it to 1
    }
    // The banner text drawn in the last frame: the one at the banner's place below the ship.
    const DrawCall* banner(Num below = 24) {
        // The place tells the banner from other text with the same words, such as the multiplier
        // on the HUD. The result points into the canvas's list of calls, so use it before the next
        // step.
        const player& ship = h.only<player>();
        for (const DrawCall& c : h.canvas.calls)
            if (c.kind == DrawCall::Kind::text && Num(c.y) == ship.y + below && Num(c.x) == ship.x)
                return &c;
        return nullptr;
    }
    std::optional<std::string> banner_text(Num below = 24) {
        const DrawCall* c = banner(below);
        return c ? std::optional<std::string>(c->name) : std::nullopt;
    }
    Harness h;
};

TEST_F(Banners, EachRangeShowsItsMilestone) {
    // Both ends of each range are tried: 49 still shows "x 20" and 50 already shows "x 50".
    // Nothing follows 1000, so 5000 keeps its text.
    const std::pair<double, const char*> cases[] = {
        {1, nullptr},      {19, nullptr},       {20, "x 20"},       {49, "x 20"},
        {50, "x 50"},      {99, "x 50"},        {100, "x 100"},     {149, "x 100"},
        {150, "x 150"},    {199, "x 150"},      {200, "x 200"},     {249, "x 200"},
        {250, "x 250"},    {299, "x 250"},      {300, "x 300"},     {399, "x 300"},
        {400, "x 400"},    {499, "x 400"},      {500, "x 500"},     {699, "x 500"},
        {700, "x 700"},    {899, "x 700"},      {900, "x 900"},     {999, "x 900"},
        {1000, "x 1,000"}, {5000, "x 1,000"},
    };
    for (auto [multiplier, text] : cases) {
        start(multiplier);
        h.step();
        if (text) EXPECT_EQ(banner_text(), std::optional<std::string>(text)) << multiplier;
        else EXPECT_EQ(banner_text(), std::nullopt) << multiplier;
    }
}

TEST_F(Banners, ShownOnceForFortyFramesGrowingAndFading) {
    start(35);
    // From scale 0.25 and alpha 1 at k = 0 to scale 1.42 and alpha 0.142 at k = 39: the banner
    // goes while still faintly visible.
    for (int k = 0; k < 40; ++k) {
        h.step();
        const DrawCall* c = banner();
        ASSERT_NE(c, nullptr) << k;
        EXPECT_EQ(Num(c->scale), 0.25 + 0.03 * k);
        EXPECT_EQ(Num(c->alpha), 1 - 0.022 * k);
        EXPECT_EQ(c->font, Font::hud);
    }
    for (int i = 0; i < 1800; ++i) {  // a minute more at 35
        h.step();
        ASSERT_EQ(banner(), nullptr) << i;
    }
}

TEST_F(Banners, EnteringTheNextRangeCutsTheBannerShort) {
    start(49);
    h.step(10);
    // Ten steps have brought "x 20" to scale 0.52. The new banner must begin again at 0.25 and not
    // carry that growth on.
    h.world.run.multiplier = 50;
    h.step();
    ASSERT_EQ(banner_text(), std::optional<std::string>("x 50"));
    EXPECT_EQ(Num(banner()->scale), 0.25);
    EXPECT_EQ(Num(banner()->alpha), 1);
    // The frame just checked was the first of forty, so this reaches the last one.
    h.step(39);
    EXPECT_NE(banner(), nullptr);
    h.step();
    EXPECT_EQ(banner(), nullptr);
}

TEST_F(Banners, PauseFreezesTheBannerAndItStaysDrawn) {
    start(20);
    h.step(4);
    h.world.run.pause = 1;
    h.step(30);
    ASSERT_NE(banner(), nullptr);
    // Four steps drew k = 0 to 3, which leaves the scale at 0.34 through all thirty paused frames.
    EXPECT_EQ(Num(banner()->scale), 0.25 + 0.03 * 3);
    h.world.run.pause = 0;
    // 4 + 36 = 40: the paused frames use up none of the banner's time.
    h.step(36);
    EXPECT_NE(banner(), nullptr);
    h.step();
    EXPECT_EQ(banner(), nullptr);
}

TEST_F(Banners, PacifismPlacementStandsAboveTheShip) {
    start(1);
    // Created at 0, 0, yet its banner is expected 64 above the ship: the place follows the ship,
    // not this instance.
    h.world.create<pacmultiplierind>(0, 0);
    h.world.run.multiplier = 22;
    h.step();
    EXPECT_EQ(banner_text(-64), std::optional<std::string>("x 20"));
    EXPECT_EQ(banner_text(24), std::optional<std::string>("x 20"));  // the game screen's own
}

TEST(BannerText, TooWideBreaksAtItsSpaceOntoALineTwentyScaledPixelsLower) {
    RecordingCanvas canvas;
    // 19 characters of the recording canvas's HUD font are wider than 200 pixels; 7 are not.
    popup::draw(canvas, "x 1,000,000,000,000", 500, 300, 0.5, 0.8, 200);
    ASSERT_EQ(canvas.texts(), (std::vector<std::string>{"x", "1,000,000,000,000"}));
    // The second line is lower by 20 times the scale: 300 + 20 * 0.5 = 310.
    EXPECT_EQ(canvas.calls[1].y, 310);
    EXPECT_EQ(canvas.calls[1].x, 500);
    EXPECT_EQ(canvas.calls[1].scale, 0.5);
    canvas.calls.clear();
    popup::draw(canvas, "x 1,000", 500, 300, 0.5, 0.8, 200);
    EXPECT_EQ(canvas.texts(), (std::vector<std::string>{"x 1,000"}));
}

}  // namespace
}  // namespace quorvex::testing
