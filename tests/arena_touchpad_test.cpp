// The touch pad with the ship, the pause-on-release cycle, the in-game menu button, and the
// pause freezing every arena kind.
#include "arena/bomb.h"
#include "arena/killer.h"
#include "arena/multiplier.h"
#include "arena/spawners.h"
#include "arena/touchpad.h"
#include "arena_fixture.h"

namespace quorvex::testing {
namespace {

// Checks what touch input does to a running arena by feeding it made-up input frames and reading
// the world back after each step. A press, hold or lift is built as one Frame, h.step carries it
// through the game, and the state that follows is the ship's speed and heading, the run's pause,
// and whether pad and button exist. These depend on earlier frames, so a gesture has to be fed in
// order: press, then hold, then lift. The menu button tests build on the same fixture, while the
// closing freeze test uses the plain arena and sets pause directly.
class Pad : public Arena {
protected:
    Pad() : Arena([](World& w) {
        w.create<ctrlspawner>(0, 0);
        w.create<menuingamespawner>(0, 0);
    }) {
        // Zero selects steering by the touch pad; with tilt at 1 a press puts down no pad, as
        // PauseOnReleaseCycle shows.
        h.world.app.tilt = 0;
    }
    static constexpr double cx = 512, cy = 288;  // the middle of the view

    static Frame down(double x = cx, double y = cy) { Frame f; f.touch_down().pointer(x, y); return f; }
    static Frame held(double x = cx, double y = cy) { Frame f; f.touch_held().pointer(x, y); return f; }
    static Frame up(double x = cx, double y = cy) { Frame f; f.touch_up().pointer(x, y); return f; }

    // Puts the pad down in the middle and pulls the knob by (dx, dy); the ship reads the knob
    // one step after the knob has moved.
    void pull(double dx, double dy) {
        // The press needs a step of its own, since the pad is placed where the finger lands and
        // the knob's pull is measured from there.
        h.step(down());
        h.step(held(cx + dx, cy + dy), 2);
    }
};

TEST_F(Pad, KnobDistanceGivesTheShipsSpeed) {
    struct Case {
        double controlscale, dx, dy, speed, direction;
    };
    // Speed is the knob's distance divided by 8 times controlscale, then rounded: 30 / 8 = 3.75
    // gives 4, and 63 / 12 = 5.25 gives 5. The rim lies at 56 times controlscale, so the top speed
    // is 7 at either size. The view's y grows downward, so a pull of -24 in y heads for 90.
    const Case cases[] = {
        {1, 30, 0, 4, 0},     // 3.75 before the whole-number rounding
        {1, 0, -24, 3, 90},
        {1, -56, 0, 7, 180},
        {1, 0, 100, 7, 270},  // the knob stops at the rim
        {1.5, 100, 0, 7, 0},  // a larger pad reaches 84 pixels
        {1.5, 63, 0, 5, 0},   // 5.25
    };
    for (const Case& c : cases) {
        h.enter(Screen::game);
        // Set before the press, so that the pad is put down and pulled at this case's scale.
        h.world.app.controlscale = c.controlscale;
        pull(c.dx, c.dy);
        EXPECT_EQ(ship().speed, c.speed) << c.controlscale << " " << c.dx << "," << c.dy;
        EXPECT_EQ(Num(ship().direction), c.direction) << c.controlscale << " " << c.dx << "," << c.dy;
        const toppad& knob = h.only<toppad>();
        const backpad& base = h.only<backpad>();
        // The rim is 56 pixels at scale 1 and 84 at 1.5; the small allowance is for rounding in
        // the knob's position.
        EXPECT_LE(point_distance(base.x, base.y, knob.x, knob.y), 56 * c.controlscale + 0.00001);
        h.step(up());
    }
}

TEST_F(Pad, AKnobWithinTwoPixelsKeepsTheHeading) {
    pull(0, -30);
    EXPECT_EQ(Num(ship().direction), 90);
    // Two pixels to the right would mean heading 0 if so short a pull counted, so a heading still
    // at 90 shows that it was ignored. The speed drops to 0 all the same.
    h.step(held(cx + 2, cy), 2);
    EXPECT_EQ(Num(ship().direction), 90);
    EXPECT_EQ(ship().image_angle, 90);
    EXPECT_EQ(ship().speed, 0);
}

TEST_F(Pad, BaseNearTheEdgeSlidesInward) {
    h.step(down(40, cy));
    EXPECT_EQ(h.only<backpad>().xsavepos, 48);
    // The base moves 8 pixels a step: 40 becomes 48 in the step of the press, and nine more steps
    // add 72 to reach 120, where it stays.
    h.step(held(40, cy), 9);
    EXPECT_EQ(h.only<backpad>().xsavepos, 120);
    h.step(held(40, cy), 3);
    EXPECT_EQ(h.only<backpad>().xsavepos, 120);
    // xsavepos is measured within the view, so the view's own position is added to get the place
    // in the arena.
    EXPECT_EQ(h.only<backpad>().x, h.world.view.x + 120);
}

TEST_F(Pad, StrayPressesAndReleasesKeepOnePadAtMost) {
    h.step(down());
    h.step(down(cx + 40, cy));  // a press with no release before it
    EXPECT_EQ(w().count<backpad>(), 1);
    EXPECT_EQ(w().count<toppad>(), 1);
    h.step(up());
    h.step(up());  // a release with no pad
    EXPECT_EQ(w().count<backpad>(), 0);
    // No pad is left to steer by, so the ship is given a motion by hand for the stray release to
    // clear.
    ship().speed = 5;
    ship().direction = 45;
    Frame f = up();
    f.hold({Key::other});  // the no-key handler does not run: only the release stops the ship
    h.step(f);
    EXPECT_EQ(ship().speed, 0);
    EXPECT_EQ(Num(ship().direction), 0);
}

TEST_F(Pad, PauseOnReleaseCycle) {
    struct Step {
        const char* what;
        Frame input;
        double pause;
        bool pad;
    };
    const Frame idle;
    for (double tilt : {0.0, 1.0}) {
        h.enter(Screen::game);
        h.world.app.tilt = tilt;
        run().pause = 0;  // what the run controller does at every run start
        const bool pads = tilt == 0;
        // Touch-pad steering pauses on every lift; stick steering pauses on every other one.
        const std::vector<Step> script = {
            {"before any press", idle, 0, false},
            {"press", down(), 0, pads},
            {"hold", held(), 0, pads},
            {"lift", up(), 1, false},
            {"finger up", idle, 1, false},
            {"press again", down(), 0, pads},
            {"lift again", up(), pads ? 1.0 : 0.0, false},
            {"finger up again", idle, pads ? 1.0 : 0.0, false},
        };
        // The rows are one continuous gesture, each starting from the state the row before it
        // left. Under tilt 1 the first lift pauses, the next press resumes, and the second lift
        // leaves the game running.
        for (const Step& s : script) {
            h.step(s.input);
            EXPECT_EQ(run().pause, s.pause) << "tilt " << tilt << ": " << s.what;
            EXPECT_EQ(w().exists<backpad>(), s.pad) << "tilt " << tilt << ": " << s.what;
        }
    }
}

TEST_F(Pad, KeysAtThePressMeanNoPad) {
    Frame f = down();
    f.hold({Key::w});
    h.step(f);
    EXPECT_FALSE(w().exists<backpad>());
    // The press is still noted on the ship although the held key kept the pad away.
    EXPECT_EQ(ship().touched, 1);
    Frame g = held();
    g.hold({Key::w});
    h.step(g);
    EXPECT_EQ(run().pause, 0);
}

TEST_F(Pad, AReplayShowsNoPad) {
    start_replay(20);
    EXPECT_FALSE(w().exists<ctrlspawner>());
    h.step(down());
    h.step(held());
    EXPECT_FALSE(w().exists<backpad>());
    h.step(up());
    EXPECT_EQ(run().pause, 0);  // lifting does not pause a replay
}

// ---- the in-game menu button

class MenuButton : public Pad {
protected:
    // A point 20 pixels right of and below the button's position, in view coordinates like the
    // pointer's, so it holds wherever the view has moved.
    static constexpr double bx = menuingame::view_x + 20, by = menuingame::view_y + 20;
    void pause_by_key() {
        // The pause comes with the key's release, so one frame with no press before it is enough.
        Frame back;
        back.release(Key::backspace);
        h.step(back);
    }
};

TEST_F(MenuButton, ShownWhilePausedUnderTheMultiplier) {
    h.step(5);
    EXPECT_FALSE(w().exists<menuingame>());
    ship().x = 700;  // the view has moved off the arena's corner
    ship().y = 500;
    pause_by_key();
    const menuingame& b = h.only<menuingame>();
    EXPECT_EQ(b.x, h.world.view.x + menuingame::view_x);
    EXPECT_EQ(b.y, h.world.view.y + menuingame::view_y);
    h.step(3);
    EXPECT_EQ(w().count<menuingame>(), 1);  // one, however long the pause

    Frame start;
    start.pad_press(PadButton::start);
    h.step(start);
    EXPECT_FALSE(w().exists<menuingame>());
}

TEST_F(MenuButton, PressAndReleaseOnItLeavesForTheMenu) {
    pause_by_key();
    h.step(down(bx, by));
    const menuingame& b = h.only<menuingame>();
    EXPECT_EQ(b.frame(), 1);
    // A press elsewhere would resume the game; on the button the pause has to hold until the
    // finger lifts.
    EXPECT_EQ(run().pause, 1);
    EXPECT_EQ(run().mouseovermenu, 1);
    EXPECT_FALSE(w().exists<backpad>());
    h.step(held(bx, by), 3);
    EXPECT_EQ(run().pause, 1);
    h.step(up(bx, by));
    EXPECT_EQ(h.world.screen(), Screen::menu);
    EXPECT_EQ(run().pause, 0);
}

TEST_F(MenuButton, SlidingOffResumesAndTheButtonGoes) {
    pause_by_key();
    h.step(down(bx, by));
    h.step(held(cx, cy));
    EXPECT_EQ(run().mouseovermenu, 0);
    EXPECT_EQ(run().pause, 0);
    EXPECT_FALSE(w().exists<menuingame>());
    h.step(up(cx, cy));
    // The lift counts for the menu only while the finger is on the button, so here the run goes
    // on.
    EXPECT_EQ(h.world.screen(), Screen::game);
}

TEST_F(MenuButton, WhileHiddenItTakesNoPress) {
    h.step(down(bx, by));
    EXPECT_TRUE(w().exists<backpad>());  // the press placed a pad, as anywhere else
    EXPECT_EQ(run().mouseovermenu, 0);
    h.step(up(bx, by));
    EXPECT_EQ(h.world.screen(), Screen::game);
}

TEST_F(MenuButton, AReplayCanBeLeftByTouchToo) {
    start_replay(30);
    pause_by_key();
    ASSERT_TRUE(w().exists<menuingame>());
    h.step(down(bx, by));
    h.step(up(bx, by));
    EXPECT_EQ(h.world.screen(), Screen::menu);
}

// ---- the pause freezes every arena kind

TEST_F(Arena, PauseFreezesEveryArenaKind) {
    auto& hazards = w().create<enemyspawner>(0, 0);
    auto& bombs = w().create<bombspawner>(0, 0);
    auto& spawning = w().create<killer>(700, 480);
    auto& dying = w().create<killer>(1300, 480);
    auto& drifting = w().create<bomb>(800, 800);
    auto& pickup = w().create<multiplier>(1300, 800);
    h.step(2);
    // With cankill at 0 the blast created on the same spot can take this killer; the other one
    // stands 600 pixels away and keeps its own countdown.
    dying.cankill = 0;
    auto& blast = w().create<bombexplode>(1300, 480);
    h.step(2);
    // Stops the test here if the killer is not dying, since the freeze of a death would otherwise
    // go unchecked.
    ASSERT_EQ(dying.died, 1);

    run().pause = 1;
    h.step();  // the first paused frame parks speeds and stops the animations
    struct Snapshot {
        double x, y, index;
    };
    // Raw values are compared exactly, so even the smallest drift during the pause shows.
    auto snap = [](const Instance& i) { return Snapshot{i.x.raw(), i.y.raw(), i.image_index.raw()}; };
    // The index printed on a failure follows this order: 0 is spawning, 1 dying, 2 drifting, 3
    // blast and 4 pickup.
    const Instance* kinds[] = {&spawning, &dying, &drifting, &blast, &pickup};
    std::vector<Snapshot> before;
    for (const Instance* i : kinds) before.push_back(snap(*i));
    // Copies rather than references, so the values from the first paused frame are still there to
    // compare after the 40 steps.
    const Num cankill = spawning.cankill, alpha = spawning.image_alpha, scale = spawning.image_xscale;
    const Num dietimer = pickup.dietimer, path = drifting.path_position;
    const Num htimer = hazards.spawntimer, hrate = hazards.spawnrate, moving = hazards.moving;
    const Num btimer = bombs.spawntimer, brate = bombs.spawnrate;

    h.step(40);
    for (std::size_t k = 0; k < before.size(); ++k) {
        const Snapshot now = snap(*kinds[k]);
        EXPECT_EQ(now.x, before[k].x) << k;
        EXPECT_EQ(now.y, before[k].y) << k;
        EXPECT_EQ(now.index, before[k].index) << k;
    }
    EXPECT_EQ(spawning.cankill, cankill);
    EXPECT_EQ(spawning.image_alpha, alpha);
    EXPECT_EQ(spawning.image_xscale, scale);
    EXPECT_EQ(pickup.dietimer, dietimer);
    EXPECT_EQ(pickup.image_alpha, 1);
    EXPECT_EQ(drifting.path_position, path);
    EXPECT_EQ(hazards.spawntimer, htimer);
    EXPECT_EQ(hazards.spawnrate, hrate);
    EXPECT_EQ(hazards.moving, moving);
    EXPECT_EQ(bombs.spawntimer, btimer);
    EXPECT_EQ(bombs.spawnrate, brate);
    // Neither the explosion nor the death may run to its end and remove its instance while the
    // game is paused.
    EXPECT_TRUE(blast.alive());
    EXPECT_TRUE(dying.alive());
}

}  // namespace
}  // namespace quorvex::testing
