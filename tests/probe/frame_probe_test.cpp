// The frame probe: whole runs of the game, hashed step by step, against the hashes these runs
// gave when they were recorded. Each step's hash covers every instance's fields (the common
// ones by name, a kind's own ones as the words they are stored in), the run and program
// records, the view, the screen, the chance generator's place, the sounds and music asked
// for and every draw call of a draw made after the step (but in a step that changes the
// screen); every 100 steps the save directory's files join it. A table keeps the running hash at every 100th step, so a
// change to what the game holds or shows in any frame is caught, and the first hundred
// steps it shows in are named.
//
// QUORVEX_PROBE_PRINT=1 prints the runs' tables in the form of frame_probe_table.inc.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "../harness.h"
#include "../random_player.h"
#include "../../bench/pilot.h"
#include "shared/mode_table.h"

namespace quorvex::testing {
namespace {

// FNV-1a, 64 bits: the same on every build and machine.
class Hash {
public:
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t k = 0; k < n; ++k) {
            h_ ^= b[k];
            h_ *= 1099511628211ull;
        }
    }
    void word(std::uint64_t w) { bytes(&w, sizeof w); }
    void number(double v) { word(std::bit_cast<std::uint64_t>(v)); }
    void number(Num v) { number(v.raw()); }
    void text(std::string_view s) {
        word(s.size());
        bytes(s.data(), s.size());
    }
    [[nodiscard]] std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 14695981039346656037ull;
};

// A word that reads as an address of this process (heap, program or stack) differs from one
// run and build to the next: it is left out. No game number has such a bit pattern (as a
// double it is a denormal), and no count or flag grows that large.
bool looks_like_an_address(std::uint64_t w) { return (w >> 40) != 0 && (w >> 48) == 0; }

// A kind's own fields, past the part every instance has, to the end of its heap block.
// Words of zero are left out with the addresses, so a block of another size (a field added
// to the common part) reads the same.
void own_fields(Hash& h, const Instance& i) {
    const void* whole = dynamic_cast<const void*>(&i);
    const std::size_t block = malloc_usable_size(const_cast<void*>(whole));
    const auto* base = static_cast<const unsigned char*>(whole);
    for (std::size_t at = sizeof(Instance); at + sizeof(std::uint64_t) <= block; at += sizeof(std::uint64_t)) {
        std::uint64_t w = 0;
        std::memcpy(&w, base + at, sizeof w);
        if (w == 0 || looks_like_an_address(w)) continue;
        h.word(w);
    }
}

void instance_fields(Hash& h, const Instance& i) {
    h.text(typeid(i).name());
    h.word(i.id());
    for (const Num v : {i.x, i.y, i.xstart, i.ystart, i.speed, Num(i.direction), i.image_angle, i.image_index,
                        i.image_speed, i.image_xscale, i.image_yscale, i.image_alpha, i.path_position,
                        i.path_speed, i.path_xstart, i.path_ystart})
        h.number(v);
    h.text(i.sprite_index ? i.sprite_index->name : "-");
    h.text(i.mask_index ? i.mask_index->name : "-");
    h.text(i.path ? i.path->name() : "-");
    h.bytes(&i.image_blend, sizeof i.image_blend);
    h.word(static_cast<std::uint64_t>(static_cast<std::int64_t>(i.depth)));
    h.word((i.visible ? 1u : 0u) | (i.persistent ? 2u : 0u) | (i.pointer_events ? 4u : 0u));
    for (const int a : i.alarms) h.word(static_cast<std::uint64_t>(static_cast<std::int64_t>(a)));
    own_fields(h, i);
}

void records(Hash& h, World& w) {
    const RunState& r = w.run;
    for (const Num v : {r.score, r.multiplier, r.chaintimer, r.chained, r.pause, r.stepx, r.stepy, r.rushdeath,
                        r.spawnenemy, r.pointseaten, r.rempoints, r.oldhighscore, r.mouseovermenu, r.timeup})
        h.number(v);
    h.word(static_cast<std::uint64_t>(r.mode));
    const AppState& a = w.app;
    h.word(a.replay ? 1 : 0);
    h.text(a.playername);
    h.text(a.scoretitle);
    for (const Num v : {a.replaying, a.replayrecent, a.controlscale, a.sliderdistance, a.tilt, a.resw, a.resh,
                        a.fullscreen, a.resset, a.musicmute, a.soundmute, a.playtime, a.gclogin, a.gpi,
                        a.selectorpos, a.hue, a.leftright, a.helpchain, a.helprem, a.logohover, a.planetrotation})
        h.number(v);
    for (const double v : {w.view.x, w.view.y, w.view.w, w.view.h}) h.number(v);
    h.number(w.room_width);
    h.number(w.room_height);
    h.word(static_cast<std::uint64_t>(w.screen()));
    h.word(w.frame_number());
    Random chance = w.random;  // where the generator stands: its next draw
    h.number(chance.uniform(1));
}

// What the draw put on the canvas. A call at no opacity puts nothing there and is left out.
void draw_calls(Hash& h, const RecordingCanvas& c) {
    for (const double v : {c.view.x, c.view.y, c.view.w, c.view.h}) h.number(v);
    for (const DrawCall& d : c.calls) {
        if (d.alpha <= 0) continue;
        h.word(static_cast<std::uint64_t>(d.kind));
        h.text(d.name);
        h.word(static_cast<std::uint64_t>(static_cast<std::int64_t>(d.frame)));
        for (const double v : {d.x, d.y, d.x2, d.y2, d.xscale, d.yscale, d.angle, d.alpha, d.scale}) h.number(v);
        h.bytes(&d.color, sizeof d.color);
        h.word(static_cast<std::uint64_t>(d.font));
        h.word(static_cast<std::uint64_t>(d.align));
    }
}

void save_directory(Hash& h, const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        h.text(f.filename().string());
        h.text(read_all(f));
    }
}

// One probed run: `input` gives each step's input (and may ask for a screen change first).
class Probe {
public:
    explicit Probe(Harness& h) : h_(h) {}

    // The step, and a picture of it.
    void step(const InputFrame& in) {
        std::uint64_t newest = 0;
        for (const Instance* i : h_.world.instances()) newest = std::max(newest, i->id());
        h_.world.frame(in);
        h_.world.draw();
        Hash s;
        for (const Instance* i : h_.world.instances()) instance_fields(s, *i);
        records(s, h_.world);
        for (const std::string& line : h_.audio.log) s.text(line);
        h_.audio.log.clear();
        s.text(h_.audio.music);
        s.word(h_.audio.paused ? 1 : 0);
        // A step that leaves for another screen (or enters its own again) is pictured as the
        // screen it entered stands, not as the screen it left: that picture is not compared.
        std::uint64_t oldest_of_screen = ~std::uint64_t{0};
        for (const Instance* i : h_.world.instances())
            if (!i->persistent) oldest_of_screen = std::min(oldest_of_screen, i->id());
        if (oldest_of_screen > newest) s.word(0x5c2ee1);
        else draw_calls(s, h_.canvas);
        ++steps_;
        if (steps_ % 100 == 0) save_directory(s, h_.dir.path());
        running_.word(s.value());
        if (steps_ % 100 == 0) table_.push_back(running_.value());
    }
    [[nodiscard]] const std::vector<std::uint64_t>& table() const { return table_; }

private:
    Harness& h_;
    Hash running_;
    long steps_ = 0;
    std::vector<std::uint64_t> table_;
};

struct Recorded {
    const char* name;
    std::vector<std::uint64_t> table;
};

const std::vector<Recorded> recorded = {
#include "frame_probe_table.inc"
};

// Compares a run's table with the recorded one, naming the first hundred steps that differ.
void expect_recorded(const std::string& name, const std::vector<std::uint64_t>& got) {
    if (std::getenv("QUORVEX_PROBE_PRINT")) {
        std::printf("    {\"%s\", {", name.c_str());
        for (std::size_t k = 0; k < got.size(); ++k)
            std::printf("%s%s0x%016llxull", k ? "," : "", k % 4 == 0 ? "\n        " : " ",
                        static_cast<unsigned long long>(got[k]));
        std::printf("}},\n");
    }
    const auto it = std::find_if(recorded.begin(), recorded.end(), [&](const Recorded& r) { return r.name == name; });
    ASSERT_NE(it, recorded.end()) << "no recorded table for " << name;
    ASSERT_EQ(got.size(), it->table.size()) << name;
    for (std::size_t k = 0; k < got.size(); ++k) {
        if (got[k] == it->table[k]) continue;
        ADD_FAILURE() << name << ": the game differs from the recording within steps " << k * 100 + 1 << " to "
                      << (k + 1) * 100;
        return;
    }
}

constexpr long arena_steps = 4000;

struct ArenaRun {
    const char* mode_id;
    Screen arena;
};
const ArenaRun arenas[] = {{"endless", Screen::game}, {"rush", Screen::rushgame}, {"pacifism", Screen::pacifism}};

// The random player in each mode from three seeds: steering, pausing, dying, the result
// screen and its tally, playing again, and now and then a jump to any other screen.
void random_player_in_each_mode() {
    for (const ArenaRun& a : arenas) {
        for (const std::uint64_t seed : {1u, 2u, 3u}) {
            Harness h;
            h.boot();
            h.world.random.seed(seed);
            h.enter(a.arena);
            Probe probe(h);
            RandomPlayer player(seed * 7919);
            std::optional<Screen> jump;
            for (long f = 0; f < arena_steps; ++f) {
                const InputFrame in = player.next(jump);
                if (jump) h.world.goto_screen(*jump);
                probe.step(in);
            }
            expect_recorded(std::string("random ") + a.mode_id + " " + std::to_string(seed), probe.table());
        }
    }
}

// The pilot flies each mode as a player would: long, busy runs with chains, pickups,
// milestone banners, pop-ups and the Rush clock; then the run is played back from its
// replay file, with the playback overlay.
void pilot_in_each_mode_and_its_playback() {
    for (const ArenaRun& a : arenas) {
        Harness h;
        h.boot();
        h.world.random.seed(42);
        h.enter(a.arena);
        Probe probe(h);
        Pilot pilot;
        for (long f = 0; f < arena_steps; ++f) {
            // Its runs end on the result screen; from there it plays again.
            if (h.world.screen() != a.arena && f % 200 == 0) h.world.goto_screen(a.arena);
            probe.step(pilot.steer(h.world));
        }
        h.world.goto_screen(Screen::menu);
        probe.step({});
        h.world.app.replaying = 1;
        h.world.app.replayrecent = 1;
        h.world.goto_screen(a.arena);
        probe.step({});
        for (long f = 0; f < arena_steps; ++f) probe.step({});
        expect_recorded(std::string("pilot ") + a.mode_id, probe.table());
    }
}

// Each result screen with a score that beats a stored best: the counting tally, the new
// best's flourish and flash, then whatever the random player does there.
void result_screens_with_a_new_best() {
    for (std::size_t k = 0; k < mode_table.size(); ++k) {
        const ModeInfo& mode = mode_table[k];
        Harness h;
        h.boot();
        h.save(mode.best_key, 10000);
        h.world.run.score = 1234567;
        h.world.run.multiplier = 77;
        h.enter(mode.results);
        Probe probe(h);
        RandomPlayer player(500 + k);
        std::optional<Screen> jump;
        for (long f = 0; f < 1200; ++f) probe.step(player.next(jump));
        expect_recorded("result " + std::string(mode.id), probe.table());
    }
}

// Every front-end screen, entered straight and played at random without jumps: the menu,
// its backgrounds and fly-by, the options slider, the boards' name dialog, the Theatre and
// its notice, the stats, help and credits pages.
void every_front_end_screen() {
    for (int s = static_cast<int>(Screen::menu); s < static_cast<int>(Screen::count); ++s) {
        const auto screen = static_cast<Screen>(s);
        if (screen == Screen::game || screen == Screen::rushgame || screen == Screen::pacifism) continue;
        Harness h;
        h.boot();
        h.world.random.seed(900 + s);
        h.enter(screen);
        Probe probe(h);
        RandomPlayer player(900 + s);
        std::optional<Screen> jump;
        for (long f = 0; f < 800; ++f) probe.step(player.next(jump));
        expect_recorded(std::string("screen ") + std::string(screen_name(screen)), probe.table());
    }
}

// One test, the runs always in this order: some kinds keep another kind's number in a field,
// and the numbers are handed out as the kinds are first met in the process.
TEST(FrameProbe, EveryRunPlaysAsRecorded) {
    random_player_in_each_mode();
    pilot_in_each_mode_and_its_playback();
    result_screens_with_a_new_best();
    every_front_end_screen();
}

}  // namespace
}  // namespace quorvex::testing
