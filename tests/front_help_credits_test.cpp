// The two help pages' examples, which must loop for ever to exactly where they began, and
// the credits' two ways to the second page.
#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "front_support.h"
#include "frontend/buttons.h"
#include "frontend/credits.h"
#include "frontend/help.h"
#include "shared/screenflash.h"

namespace quorvex::testing {
namespace {

// What a player sees of an example in one frame, trail pieces aside (they turn at random).
struct Look {
    // The order is fixed by the function that fills it: the page's timer first, then for each type
    // its count and its fields. Two looks can be compared only if the same function made both.
    std::vector<Num> values;
    friend bool operator==(const Look&, const Look&) = default;
};
// GoogleTest prints a Look with this when a comparison fails, so a mismatch shows its numbers in
// the order they were pushed.
std::ostream& operator<<(std::ostream& os, const Look& l) {
    for (const Num v : l.values) os << v << ' ';
    return os;
}

// T needs all six fields read below. Each instance adds six values after the count, so two bombs
// give 1 + 12 = 13.
template <class T>
void add(std::vector<Num>& out, World& w) {
    out.push_back(w.count<T>());
    w.each<T>([&out](T& i) {
        for (const Num v : {i.x, i.y, i.image_index, i.image_xscale, i.image_alpha, i.path_position})
            out.push_back(v);
    });
}

// What starts a cycle: the chain timer, the ship and the bombs.
Look page1_start(World& w) {
    // Afterimages stay out of the start state: a ship that follows a chain can begin while some
    // are still on the screen, and the starts would then differ. page1_look adds them.
    Look l;
    l.values.push_back(w.app.helpchain);
    add<helpplayer>(l.values, w);
    // The ghost field is not among the six that add() records, so it is pushed on its own.
    w.each<helpplayer>([&l](helpplayer& p) { l.values.push_back(p.ghost); });
    add<helpbomb>(l.values, w);
    l.values.push_back(w.count<helpexplode>());
    return l;
}

// ... and all of it, blasts and afterimages too.
Look page1_look(World& w) {
    Look l = page1_start(w);
    // The number of blasts is already in from page1_start; only their scales are new here.
    w.each<helpexplode>([&l](helpexplode& b) { l.values.push_back(b.image_xscale); });
    add<helpghost>(l.values, w);
    return l;
}

Look page2_start(World& w) {
    Look l;
    // This has to stay first, because the page 2 test reads values[0] as the orb value.
    l.values.push_back(w.app.helprem);
    add<pachelpplayer>(l.values, w);
    add<helporb>(l.values, w);
    return l;
}

Look page2_look(World& w) {
    Look l = page2_start(w);
    add<helpnextpointer>(l.values, w);
    // add() leaves out the angle, and without it a change in the arrow's aim would pass unseen.
    w.each<helpnextpointer>([&l](helpnextpointer& p) { l.values.push_back(p.image_angle); });
    return l;
}

// One cycle of an example: the state its ship starts from (the screen's first, or the one
// the last ship left behind as it went), then the look after each frame of its flight.
struct Cycle {
    Look start;
    std::vector<Look> frames;
};

// Runs a help page until three cycles have begun after the first.
template <class Ship>
std::vector<Cycle> cycles_of(Harness& h, Look (*start)(World&), Look (*look)(World&),
                             const Frame& input, const std::function<void()>& each_frame = {}) {
    // The first cycle's start is read before any step, as entering the screen left it.
    std::vector<Cycle> cycles{{start(h.world), {}}};
    // The loop ends as soon as the fourth cycle opens, so cycles 0 to 2 are whole and the fourth
    // has no frames; callers compare only 1 and 2 with 0. The guard stops a page that never
    // restarts after 1000 frames, and the caller's check for four cycles then fails.
    for (int guard = 0; guard < 1000 && cycles.size() < 4; ++guard) {
        h.step(input);
        // The callback runs after every step, the one that brings a new ship included, and before
        // the frame is filed under a cycle.
        if (each_frame) each_frame();
        const Ship* ship = h.world.first<Ship>();
        // A ship standing exactly at help_ship_x is taken for a new one. That frame becomes the
        // start of the next cycle and is not among its frames. A frame with no ship at all still
        // belongs to the cycle under way.
        if (ship && ship->x == help_ship_x) cycles.push_back({start(h.world), {}});
        else cycles.back().frames.push_back(look(h.world));
    }
    return cycles;
}

// A gamepad stays connected throughout, since without one the help pages are paused. The callback
// gathers blasts and leftover afterimages while cycles_of collects the looks.
TEST(HelpPage1, EveryCycleIsAPlainBlastThenAChainAndEndsExactlyWhereItBegan) {
    Harness h;
    h.enter(Screen::help);
    std::vector<Num> blasts;  // the scale of each blast, as it appears
    std::vector<int> leftover_ghosts;
    int blasts_before = 0;
    auto cycles = cycles_of<helpplayer>(h, page1_start, page1_look, Frame().pad(0), [&] {
        const int now = h.world.count<helpexplode>();
        // Only a rise in the count records a blast, so one that lasts several frames is listed
        // once. The scale is that of the first instance, which is the new blast only while no
        // older one is left.
        if (now > blasts_before) blasts.push_back(h.world.first<helpexplode>()->image_xscale);
        blasts_before = now;
        const helpplayer* ship = h.world.first<helpplayer>();
        // This is the same condition by which cycles_of opens a cycle, so there is one entry for
        // each of the three restarts.
        if (ship && ship->x == help_ship_x) leftover_ghosts.push_back(h.world.count<helpghost>());
    });
    ASSERT_EQ(cycles.size(), 4u);
    // Three whole cycles with two blasts each: scale 5 for the plain one, 8 for the chain.
    EXPECT_EQ(blasts, (std::vector<Num>{5, 8, 5, 8, 5, 8}));
    const std::string plain = "sound explosion 0", chain = "sound chainexplosion 0";
    // The whole log is compared, so an extra or repeated sound fails as well as a missing one.
    EXPECT_EQ(h.audio.log, (std::vector<std::string>{plain, chain, plain, chain, plain, chain}));
    for (std::size_t c = 1; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(cycles[c].start, cycles[0].start);
        // Comparing the vectors also compares their lengths, so a cycle that is one frame longer
        // fails even if each shared frame matches.
        EXPECT_EQ(cycles[c].frames, cycles[0].frames);
    }
    // The chain's afterimages are still there as the next ship starts; the chain timer, set
    // back to 0, falls below 0 in the next frame and takes them away.
    ASSERT_EQ(leftover_ghosts.size(), 3u);
    EXPECT_GT(leftover_ghosts[0], 0);
}

TEST(HelpPage1, AfterimagesEveryThirdFrameOfTheChainLookAndSilenceWhenMuted) {
    Harness h;
    // The mute is set before the screen is entered, so it covers sounds made on entry too.
    h.world.app.soundmute = 1;
    h.enter(Screen::help);
    int chain_frames = 0;
    for (int k = 0; k < 124; ++k) {  // one whole cycle
        // The count is taken before the step, so the difference below is what this one frame
        // added.
        const int ghosts = h.world.count<helpghost>();
        h.step(Frame().pad(0));
        // The ship is fetched again in each frame because one cycle's ship gives way to the next.
        const helpplayer& ship = h.only<helpplayer>();
        // The timer is above 0 only during the chain look; the ship shows frame 0 then and frame 1
        // otherwise.
        if (h.world.app.helpchain > 0) {
            EXPECT_EQ(ship.frame(), 0);
            chain_frames++;
            if (chain_frames > 1) {
                // Afterimages come in chain frames 4, 7, 10 and so on: 4 % 3 is 1, while 5 and 6
                // add none. The first chain frame is left out. An afterimage that went during the
                // chain would make the difference too small and fail here too.
                EXPECT_EQ(h.world.count<helpghost>() - ghosts, chain_frames % 3 == 1 ? 1 : 0);
            }
            // Both directions are checked: pieces must be there up to chain frame 18 and gone from
            // frame 19, so none may be added late in the chain.
            EXPECT_EQ(h.world.count<helptrail>() > 0, chain_frames <= 18);  // the last pieces fade
        } else {
            EXPECT_EQ(ship.frame(), 1);
        }
    }
    // Had the chain never begun, none of its checks above would have run; this makes sure they
    // did.
    EXPECT_GT(chain_frames, 40);
    EXPECT_TRUE(h.audio.log.empty());
}

TEST(HelpPage2, TheOrbValueCountsDownJumpsBackAtEachOrbAndTheCycleEndsWhereItBegan) {
    Harness h;
    h.enter(Screen::helppac);
    auto cycles = cycles_of<pachelpplayer>(h, page2_start, page2_look, Frame().pad(0));
    ASSERT_EQ(cycles.size(), 4u);
    // The value falls by 1 a frame from 100 and is 100 again in the frame of each orb.
    Num last = cycles[0].start.values[0];
    // The starting 100 belongs to the start state, not to the frames, so the loop below does not
    // count it as an orb.
    EXPECT_EQ(last, 100);
    int orbs = 0;
    for (const Look& l : cycles[0].frames) {
        const Num value = l.values[0];
        if (value == 100) {
            orbs++;
        } else {
            // A frame without an orb must be exactly one lower than the frame before, so a skipped
            // or repeated count fails.
            EXPECT_EQ(value, last - 1);
        }
        last = value;
    }
    EXPECT_EQ(orbs, 2);
    for (std::size_t c = 1; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(cycles[c].start, cycles[0].start);
        EXPECT_EQ(cycles[c].frames, cycles[0].frames);
    }
    // Two orbs in each of three whole cycles make six sounds, and nothing else may be in the log.
    EXPECT_EQ(h.audio.log, std::vector<std::string>(6, "sound pickuppac 0"));
}

TEST(HelpPage2, TheArrowAimsAtTheNextOrbAndVanishesWithTheLastAndTheValueRidesUnderTheShip) {
    Harness h;
    h.enter(Screen::helppac);
    h.step(Frame().pad(0));
    const pachelpplayer& ship = h.only<pachelpplayer>();
    const helpnextpointer& arrow = h.only<helpnextpointer>();
    EXPECT_EQ(arrow.x, ship.x);
    EXPECT_EQ(arrow.y, ship.y);
    // The first orb, straight ahead (give or take its wobble): the arrow turned from 135 to 0.
    EXPECT_NEAR(angle_difference(arrow.image_angle, -135).raw(), 0, 1);
    EXPECT_EQ(arrow.image_alpha, 0.5);
    // One frame has passed since the value stood at 100, so 99 is drawn.
    const DrawCall* value = h.canvas.find_text("99");
    ASSERT_NE(value, nullptr);
    EXPECT_DOUBLE_EQ(value->x, ship.x.raw());
    EXPECT_DOUBLE_EQ(value->y, ship.y.raw() + 18);
    EXPECT_EQ(value->font, Font::regular);
    EXPECT_EQ(value->align, Align::center);
    EXPECT_DOUBLE_EQ(value->scale, 0.8);
    EXPECT_DOUBLE_EQ(value->alpha, 0.8);
    while (h.world.count<helporb>() == 2) h.step(Frame().pad(0));
    const helporb& second = h.only<helporb>();
    // The orb is known by where it started, since its x may be off by the wobble.
    EXPECT_EQ(second.xstart, help_second_x);
    while (h.world.exists<helporb>()) h.step(Frame().pad(0));
    // The arrow is made invisible, not removed: it can still be fetched here.
    EXPECT_EQ(h.only<helpnextpointer>().image_alpha, 0);
}

TEST(HelpPages, TextsStandFromTheViewWithTheExampleAcrossItsMiddle) {
    // The last number is added to the view's middle. Written as 64 - 240 = -176, it puts a heading
    // 64 below the top of a view 480 high; the "Help" title is measured from the view's real top
    // instead.
    const struct {
        Screen page;
        std::vector<std::tuple<const char*, Font, double>> lines;  // text, font, top from the centre
    } pages[] = {
        {Screen::help,
         {{"Rush & Endless", Font::regular, 64 - 240},
          {"Left Analog to move, Start to pause & quit", Font::small, -100},
          {"Chain explosions for double the", Font::small, 68},
          {"damage radius, multipliers, and points", Font::small, 92}}},
        {Screen::helppac,
         {{"Pacifism", Font::regular, 64 - 240},
          {"Collect orbs as fast as possible to", Font::small, 68},
          {"maximise points and boost your multiplier", Font::small, 92}}},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(screen_name(p.page));
        Harness h;
        h.enter(p.page);
        h.step();
        const ViewRect v = h.world.view;
        EXPECT_DOUBLE_EQ(v.y + v.h / 2, help_line_y);
        const DrawCall* title = h.canvas.find_text("Help");
        ASSERT_NE(title, nullptr);
        EXPECT_DOUBLE_EQ(title->y, v.y + 16);
        for (const auto& [text, font, dy] : p.lines) {
            const DrawCall* d = h.canvas.find_text(text);
            // The pointer is null if the text was not drawn, so the test has to stop here before
            // its fields are read.
            ASSERT_NE(d, nullptr) << text;
            EXPECT_EQ(d->font, font);
            EXPECT_EQ(d->align, Align::center);
            EXPECT_DOUBLE_EQ(d->x, v.x + v.w / 2);
            EXPECT_DOUBLE_EQ(d->y, v.y + v.h / 2 + dy);
        }
    }
}

TEST(HelpPages, WithNoGamepadTheOrbsAndTheTrailColourStandStillAndTheShipsFlyOn) {
    Harness h;
    h.enter(Screen::helppac);
    // The values to compare are taken only after these frames, when the missing gamepad has
    // already paused the page.
    h.step(2);
    const Num hue = h.world.app.hue;
    std::vector<Num> orbs;
    h.world.each<helporb>([&orbs](helporb& o) { orbs.push_back(o.path_position); });
    const Num x = h.only<pachelpplayer>().x;
    h.step(10);
    EXPECT_EQ(h.world.run.pause, 1);
    EXPECT_EQ(h.world.app.hue, hue);
    // Each orb is compared with the first orb's old position, so this also needs both orbs to
    // stand at the same point of their paths.
    h.world.each<helporb>([&orbs](helporb& o) { EXPECT_EQ(o.path_position, orbs.front()); });
    // The ship flies 7 a frame, so ten frames take it 70 on in spite of the pause.
    EXPECT_EQ(h.only<pachelpplayer>().x, x + 70);
    EXPECT_GT(h.world.count<pachelptrail>(), 0);
}

// ---- credits

class Credits : public ::testing::Test {
protected:
    // The extra step draws the page once, so a test can look for texts before it gives any input.
    Credits() {
        h.enter(Screen::credits);
        h.step();
    }
    creditstext& page() { return h.only<creditstext>(); }
    Harness h;
};

TEST_F(Credits, GamepadATurnsThePageQuietlyAndLeavesTheButtonWhichStillFlashesAndGoes) {
    h.step(Frame().pad_press(PadButton::a));
    EXPECT_EQ(page().thanks, 1);
    EXPECT_EQ(h.world.screen(), Screen::credits);
    EXPECT_FALSE(h.world.exists<screenflash>());
    EXPECT_NE(h.canvas.find_text("Special thanks (A-Z)"), nullptr);
    EXPECT_NE(h.canvas.find_text("A/B = MENU"), nullptr);
    // The button outlives the turn made by the gamepad. Clicking it now sets the page that is
    // already shown, so thanks stays 1.
    click<creditsnext>(h);
    EXPECT_TRUE(h.world.exists<screenflash>());
    EXPECT_FALSE(h.world.exists<creditsnext>());
    EXPECT_EQ(page().thanks, 1);
    EXPECT_NE(h.canvas.find_text("Special thanks (A-Z)"), nullptr);
}

TEST_F(Credits, TheNextButtonFlashesTurnsThePageAndGoesThenALeaves) {
    EXPECT_NE(h.canvas.find_text("A = NEXT, B = MENU"), nullptr);
    click<creditsnext>(h);
    EXPECT_EQ(page().thanks, 1);
    EXPECT_TRUE(h.world.exists<screenflash>());
    EXPECT_FALSE(h.world.exists<creditsnext>());
    // A heading of the first page must be gone, which shows the pages replace each other.
    EXPECT_EQ(h.canvas.find_text("Music"), nullptr);
    // The same button that turns the first page leaves from the second, so this press depends on
    // the click before it.
    h.step(Frame().pad_press(PadButton::a));
    EXPECT_EQ(h.world.pending_screen(), std::nullopt);  // the change took effect
    EXPECT_EQ(h.world.screen(), Screen::menu);
}

TEST_F(Credits, BothPagesStandAtTheirPlacesAndTheThanksRunAToZFiveFiveAndFour) {
    // These are the middle of a view of 854 x 480.
    const double cx = 427, cy = 240;
    const struct {
        const char* text;
        double x, y;
        Font font;
    } first[] = {
        {"Game, design, graphics, sound", cx - 224, cy, Font::regular},
        {"Music", cx - 224, cy + 80, Font::regular},
    };
    for (const auto& l : first) {
        const DrawCall* d = h.canvas.find_text(l.text);
        ASSERT_NE(d, nullptr) << l.text;
        EXPECT_DOUBLE_EQ(d->x, l.x);
        EXPECT_DOUBLE_EQ(d->y, l.y);
        EXPECT_EQ(d->font, l.font);
        EXPECT_EQ(d->align, Align::left);
    }
    int makers = 0;
    // The same text is drawn twice, so the calls are searched by place: 32 below each heading, at
    // cy + 32 and cy + 80 + 32 = cy + 112.
    for (const DrawCall& c : h.canvas.calls)
        if (c.name == "The Quorvex developers" && c.font == Font::small && c.x == cx - 192 &&
            (c.y == cy + 32 || c.y == cy + 112))
            makers++;
    EXPECT_EQ(makers, 2);

    h.step(Frame().pad_press(PadButton::a));
    std::vector<std::string> names;
    std::vector<std::size_t> per_line;
    for (std::size_t k = 0; k < credits_thanks.size(); ++k) {
        const DrawCall* d = h.canvas.find_text(credits_thanks[k]);
        ASSERT_NE(d, nullptr);
        EXPECT_DOUBLE_EQ(d->x, cx - 192);
        // Lines are 24 apart, so the third is at 240 + 32 + 48 = 320.
        EXPECT_DOUBLE_EQ(d->y, cy + 32 + 24 * static_cast<double>(k));
        EXPECT_EQ(d->font, Font::small);
        std::stringstream line{std::string(credits_thanks[k])};
        std::size_t n = 0;
        // The line is split at its commas and the space after each is dropped, so "x, y," gives
        // "x" and "y".
        for (std::string name; std::getline(line, name, ',');) {
            if (name.front() == ' ') name.erase(0, 1);
            if (name.empty()) continue;  // after the comma that ends a line
            names.push_back(name);
            n++;
        }
        per_line.push_back(n);
    }
    EXPECT_EQ(per_line, (std::vector<std::size_t>{5, 5, 4}));
    // Case is folded for the ordering only; otherwise a name in small letters would sort after all
    // capitals. The unsigned char matters because tolower is undefined for negative values.
    auto folded = [](std::string s) {
        std::ranges::transform(s, s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    // The names of all lines are in one list, so the order must also hold from the end of one line
    // to the start of the next.
    EXPECT_TRUE(std::ranges::is_sorted(names, {}, folded));
    // Equal names are neighbours in a sorted list, so looking at adjacent pairs finds a name
    // thanked twice.
    EXPECT_EQ(std::ranges::adjacent_find(names), names.end());
}

}  // namespace
}  // namespace quorvex::testing
