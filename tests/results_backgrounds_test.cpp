// Backgrounds, decorations, the fly-by and the screen flash: what persists across screens,
// what scrolls and wraps, and what the flash draws.
#include <algorithm>
#include <cmath>
#include <vector>

#include "art/background_sprites.h"
#include "frontend/backgrounds.h"
#include "frontend/decorations.h"
#include "frontend/flyby.h"
#include "shared/screenflash.h"
#include "harness.h"

namespace quorvex::testing {
namespace {

void go(Harness& h, Screen s) {
    h.world.goto_screen(s);
    h.step();
}

std::vector<const DrawCall*> sprites_named(const RecordingCanvas& c, std::string_view name) {
    std::vector<const DrawCall*> out;
    for (const auto& d : c.calls)
        if (d.kind == DrawCall::Kind::sprite && d.name == name) out.push_back(&d);
    return out;
}

TEST(TileRow, CoversTheViewWithCopiesOneImageApartAtAnyOffset) {
    struct Case { double view_x, view_w, x; };
    const Case cases[] = {{0, 854, 0},         {0, 854, -10},   {0, 854, 300.7},
                          {0, 854, -123459.5}, {812, 1024, 0},  {812, 1024, 541.3},
                          {1056, 1024, -77}};
    Harness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        h.world.view = ViewRect{c.view_x, 0, c.view_w, 576};
        h.canvas.calls.clear();
        tile_row(h.world, h.canvas, sprites::layer1, c.x, 40);
        const auto row = sprites_named(h.canvas, "layer1");
        ASSERT_FALSE(row.empty());
        const double w = sprites::layer1.width;
        EXPECT_LE(row.front()->x, 0);  // at or left of the screen's left edge
        EXPECT_GE(row.back()->x + w, c.view_x + c.view_w);
        for (const DrawCall* d : row) EXPECT_DOUBLE_EQ(d->y, 40);
        for (std::size_t i = 1; i < row.size(); ++i) {
            EXPECT_DOUBLE_EQ(row[i]->x - row[i - 1]->x, w);
        }
        // The copies sit where the offset puts them, whole tiles apart: the scroll is seamless.
        const double phase = std::fmod(row.front()->x - c.x, w);
        EXPECT_NEAR(std::min(std::fabs(phase), w - std::fabs(phase)), 0, 1e-6);
    }
}

TEST(MenuBackground, ScrollOffsetsWrapJustAbove255AndTheNebulaSways) {
    Harness h;
    h.enter(Screen::menu);
    auto& bg = h.only<bgcontrollermenu>();
    struct Case { int frames; double v1, v2, v3; };
    // Steps of 4 and 2 land on 256 and wrap; the step of 3 passes 255 at 258.
    const Case cases[] = {{63, 252, 189, 126}, {64, 0, 192, 128}, {85, 84, 255, 170},
                          {86, 88, 0, 172},    {127, 252, 123, 254}, {128, 0, 126, 0}};
    int done = 0;
    for (const Case& c : cases) {
        h.step(c.frames - done);
        done = c.frames;
        EXPECT_EQ(bg.vspeed1, Num(c.v1)) << c.frames;
        EXPECT_EQ(bg.vspeed2, Num(c.v2)) << c.frames;
        EXPECT_EQ(bg.vspeed3, Num(c.v3)) << c.frames;
        EXPECT_EQ(bg.hspeed, Num(-8.0 * c.frames));
    }
    h.step(300 - done);
    EXPECT_EQ(bg.nebhspd, Num(-30));
    EXPECT_EQ(bg.goinguph, Num(1));
    h.step(300);
    EXPECT_EQ(bg.nebhspd, Num(0));
    EXPECT_EQ(bg.nebvspd, Num(-30));
}

TEST(StatsBackground, OneRunsOnAcrossFrontEndScreensAndAnArenaEndsIt) {
    Harness h;
    h.enter(Screen::stats);
    h.step(40);
    const auto id = h.only<bgcontrollerstats>().id();
    EXPECT_EQ(h.only<bgcontrollerstats>().nebhspd, Num(-2));

    go(h, Screen::options);
    go(h, Screen::menu);
    go(h, Screen::stats);
    EXPECT_EQ(h.only<bgcontrollerstats>().id(), id);
    EXPECT_EQ(h.only<bgcontrollerstats>().nebhspd, Num(-2.15));  // no jump

    h.world.goto_screen(Screen::game);
    h.step();  // the stats screen's last frame
    h.step();  // the arena's first
    EXPECT_EQ(h.world.count<bgcontrollerstats>(), 0);
    // Only the arena's own background drew there: its nebula follows the view.
    for (const DrawCall* d : sprites_named(h.canvas, "layer3")) {
        const double top = h.world.view.y / 1.15;
        EXPECT_TRUE(std::fabs(d->y - top) < 1e-6 || std::fabs(d->y - top - 600) < 1e-6) << d->y;
    }
}

TEST(Backgrounds, BackspaceOrEscapeQuitWhereAMenuOrStatsBackgroundRuns) {
    struct Case { Screen screen; Key key; int quits; };
    const Case cases[] = {{Screen::menu, Key::escape, 1},    {Screen::menu, Key::backspace, 1},
                          {Screen::stats, Key::escape, 1},   {Screen::options, Key::backspace, 1},
                          // After a run the keys must not close the game on the score.
                          {Screen::gameover, Key::escape, 0}, {Screen::pacgameover, Key::backspace, 0},
                          {Screen::game, Key::escape, 0},    {Screen::game, Key::backspace, 0}};
    for (const Case& c : cases) {
        Harness h;
        h.enter(c.screen);
        h.step(Frame().press(c.key));
        EXPECT_EQ(h.system.quits, c.quits) << screen_name(c.screen);
    }
}

TEST(Decorations, TheLogoPhaseAndThePlanetAngleCarryOverByValue) {
    Harness h;
    h.enter(Screen::menu);
    h.step(50);
    const Num rotation = h.world.app.planetrotation;
    const Num hover = h.world.app.logohover;
    EXPECT_EQ(rotation, Num(2));
    EXPECT_GT(hover, Num(0));

    go(h, Screen::stats);
    h.step(10);
    go(h, Screen::menu);  // the new menu's first frame has run
    EXPECT_EQ(h.only<planet>().image_angle, rotation + 0.04);
    EXPECT_EQ(h.only<floatinglogo>().path_position,
              hover + 0.1 / path_float.length());
}

TEST(Decorations, TheMenuShipRocksBetween15And30AndBlowsExhaustOutOfItsTail) {
    Harness h;
    h.enter(Screen::menu);
    auto& ship = h.only<menuplayer>();
    Num low = 100, high = -100;
    for (int i = 0; i < 400; ++i) {
        h.step();
        low = min_num(low, ship.image_angle);
        high = max_num(high, ship.image_angle);
    }
    EXPECT_EQ(high, Num(30));
    EXPECT_EQ(low, Num(15));
    menutrail* newest = nullptr;
    h.world.each<menutrail>([&](menutrail& t) { newest = &t; });
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->speed, Num(10));
    // Straight out of the tail, then one random turn of 2 degrees in its first end step.
    EXPECT_EQ(abs_num(angle_difference(newest->direction, ship.image_angle - 180)), Num(2));
}

TEST(FlyBy, StartsAfter120FramesRunsOnThroughScreensAndStopsAtAKiller) {
    Harness h;
    h.enter(Screen::menu);
    h.step(119);
    EXPECT_FALSE(h.world.exists<flairplayer>());
    h.step();
    ASSERT_TRUE(h.world.exists<flairplayer>());
    EXPECT_TRUE(h.world.exists<flairtarget>());
    const auto ship = h.only<flairplayer>().id();

    go(h, Screen::stats);
    go(h, Screen::menu);  // its flaircontrol removes itself: the crossing goes on
    EXPECT_EQ(h.world.count<flaircontrol>(), 1);
    EXPECT_EQ(h.only<flairplayer>().id(), ship);
    EXPECT_GT(h.world.count<flairtrail>(), 0);

    // Every 360 frames the crossing starts over from its corner.
    h.step(357);
    EXPECT_EQ(h.only<flairplayer>().id(), ship);
    h.step();
    EXPECT_NE(h.only<flairplayer>().id(), ship);
    EXPECT_EQ(h.world.count<flairtarget>(), 1);
    const auto& fresh = h.only<flairplayer>();
    EXPECT_EQ(point_distance(fresh.x, fresh.y, -32, 672), Num(6));  // one frame out of its corner

    go(h, Screen::game);
    for (bool gone : {!h.world.exists<flaircontrol>(), !h.world.exists<flairplayer>(),
                      !h.world.exists<flairtarget>(), !h.world.exists<flairtrail>()})
        EXPECT_TRUE(gone);
}

TEST(FlyBy, TrailPiecesLeaveToEitherSideInTurn) {
    Harness h;
    h.enter(Screen::menu);
    h.step(125);
    std::vector<Num> sides;
    const Num heading = h.only<flairplayer>().image_angle;
    // The first piece leaves before the ship has first turned to its target (checked on its
    // own below); the later ones leave a ship that heads about where it heads now.
    bool first = true;
    h.world.each<flairtrail>([&](flairtrail& t) {
        if (!first) sides.push_back(angle_difference(t.direction, heading));
        first = false;
    });
    ASSERT_GE(sides.size(), 4u);
    // Pieces turn 2 degrees a frame at random, and the ship turns after the target: only roughly 90.
    for (std::size_t i = 0; i < sides.size(); ++i) {
        EXPECT_NEAR(std::fabs(sides[i].raw()), 90, 14) << i;
    }
    for (std::size_t i = 1; i < sides.size(); ++i) {
        EXPECT_NE(sides[i] > 0, sides[i - 1] > 0) << i;
    }
}

// ---- the flash

std::vector<const DrawCall*> rects(const RecordingCanvas& c) {
    std::vector<const DrawCall*> out;
    for (const auto& d : c.calls)
        if (d.kind == DrawCall::Kind::rect) out.push_back(&d);
    return out;
}

TEST(ScreenFlash, BrightensAndFadesOverTheWholeViewAndRemovesItself) {
    Harness h;
    h.enter(Screen::options);
    h.world.view = ViewRect{100, 50, 854, 480};
    h.world.create<screenflash>(5000, -300);
    const double want[] = {0.25, 0.5, 0.75, 1, 0.75, 0.5, 0.25};
    for (const double a : want) {
        h.step();
        const auto r = rects(h.canvas);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_DOUBLE_EQ(r[0]->alpha, a);
        EXPECT_EQ(r[0]->color, white);
        EXPECT_DOUBLE_EQ(r[0]->x, 99);
        EXPECT_DOUBLE_EQ(r[0]->y, 49);
        EXPECT_DOUBLE_EQ(r[0]->x2, 956);
        EXPECT_DOUBLE_EQ(r[0]->y2, 532);
    }
    ASSERT_TRUE(h.world.exists<screenflash>());
    // The eighth step fades it to nothing and removes it before the picture.
    h.step();
    EXPECT_FALSE(h.world.exists<screenflash>());
    EXPECT_TRUE(rects(h.canvas).empty());
}

TEST(ScreenFlash, TwoAtOnceKeepTheirOwnOpacitiesAndAScreenChangeEndsThem) {
    Harness h;
    h.enter(Screen::options);
    h.world.create<screenflash>(0, 0);
    h.step(2);
    h.world.create<screenflash>(0, 0);
    h.step();
    std::vector<double> drawn;
    for (const DrawCall* r : rects(h.canvas)) drawn.push_back(r->alpha);
    EXPECT_EQ(drawn, (std::vector<double>{0.75, 0.25}));
    go(h, Screen::credits);
    EXPECT_FALSE(h.world.exists<screenflash>());
}

TEST(ScreenFlash, EveryArenaStartsWithOne) {
    for (Screen s : {Screen::game, Screen::rushgame, Screen::pacifism}) {
        Harness h;
        h.enter(s);
        EXPECT_EQ(h.world.count<screenflash>(), 1) << screen_name(s);
    }
}

TEST(ScreenFlash, EachOpeningOfTheMainMenuStartsOne) {
    Harness h;
    h.boot();
    ASSERT_EQ(h.world.screen(), Screen::menu);
    EXPECT_EQ(h.world.count<screenflash>(), 1);
    h.step();
    const auto drawn = rects(h.canvas);
    ASSERT_FALSE(drawn.empty());
    EXPECT_DOUBLE_EQ(drawn.back()->alpha, 0.25);
    go(h, Screen::options);
    EXPECT_FALSE(h.world.exists<screenflash>());
    go(h, Screen::menu);
    EXPECT_EQ(h.world.count<screenflash>(), 1);
}

// The fly-by ship turns toward its target at the beginning of each of its frames, not at
// its creation: in its first frame it still lies at rotation 0, and its first exhaust puff
// leaves square to that.
TEST(FlyBy, TheShipTakesItsHeadingAtCreationAndItsRotationInItsFirstBeginStep) {
    Harness h;
    h.enter(Screen::menu);
    h.step(120);
    const flairplayer& ship = h.only<flairplayer>();
    EXPECT_EQ(ship.image_angle, 0);
    EXPECT_EQ(Num(ship.direction), point_direction(-32, 672, 1424, -544));
    EXPECT_FALSE(h.world.exists<flairtrail>());
    h.step();
    const flairtrail& puff = h.only<flairtrail>();
    // Square to rotation 0, give or take its one random turn of 2 degrees.
    const double off = std::min(std::fabs(angle_difference(puff.direction, 90).raw()),
                                std::fabs(angle_difference(puff.direction, 270).raw()));
    EXPECT_LE(off, 2 + 1e-9);
    EXPECT_EQ(ship.image_angle, Num(ship.direction));
    EXPECT_NE(ship.image_angle, 0);
}

}  // namespace
}  // namespace quorvex::testing
