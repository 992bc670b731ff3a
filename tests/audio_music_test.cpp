// Who plays which track when, through the headless audio log: the menu keeps its track, an
// arena starts the mode's own and pauses it with the game, Rush's runs through deaths and
// stops at time-up, and the two mute flags come back from the save file.
#include <algorithm>
#include <string>
#include <vector>

#include "arena/killer.h"
#include "audio/tracks.h"
#include "arena/player.h"
#include "harness.h"
#include "modes/music.h"
#include "modes/rush.h"
#include "shared/mode_table.h"

namespace quorvex::testing {
namespace {

int count_lines(const Harness& h, std::string_view prefix) {
    return static_cast<int>(std::count_if(h.audio.log.begin(), h.audio.log.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

void kill_ship(Harness& h) {
    player& ship = h.only<player>();
    killer& k = h.world.create<killer>(ship.x, ship.y);
    k.cankill = 0;
    h.step();
    ASSERT_EQ(ship.died, 1);
    k.destroy();
}

TEST(ArenaMusic, EachModeStopsWhatPlayedStartsItsTrackAndPausesWithTheGame) {
    for (const ModeInfo& m : mode_table) {
        SCOPED_TRACE(std::string(m.id));
        Harness h;
        h.audio.play_music("music_menu", true);
        h.audio.log.clear();
        h.enter(m.arena);
        const std::string play = "play " + std::string(m.music) + (m.music_loops ? " loop" : " once");
        EXPECT_EQ(h.audio.log, (std::vector<std::string>{"stop", play}));
        h.step(3);
        EXPECT_EQ(h.audio.log.size(), 2u) << "a running track is left alone";

        h.world.run.pause = 1;
        h.step(5);
        EXPECT_TRUE(h.audio.music_paused());
        EXPECT_EQ(count_lines(h, "pause"), 1);
        h.world.run.pause = 0;
        h.step();
        EXPECT_FALSE(h.audio.music_paused());
        EXPECT_EQ(h.audio.log.back(), "resume");
        EXPECT_TRUE(h.audio.music_playing(m.music)) << "resumed, not started over";
        EXPECT_EQ(count_lines(h, "play"), 1);
    }
}

TEST(ArenaMusic, WithMusicOffNothingStartsPausesOrResumes) {
    for (const ModeInfo& m : mode_table) {
        SCOPED_TRACE(std::string(m.id));
        Harness h;
        h.world.app.musicmute = 1;
        h.enter(m.arena);
        h.world.run.pause = 1;
        h.step(3);
        h.world.run.pause = 0;
        h.step(3);
        EXPECT_EQ(h.audio.log, std::vector<std::string>{"stop"}) << "only the stop every arena makes";
    }
}

TEST(ArenaMusic, RushTrackRunsThroughADeathStopsAtTimeUpAndNeverStartsOver) {
    Harness h;
    h.enter(Screen::rushgame);
    h.step(10);
    kill_ship(h);
    h.step(100);  // the death countdown and the respawn
    EXPECT_TRUE(h.audio.music_playing("music_rush"));
    EXPECT_EQ(count_lines(h, "stop"), 1) << "only the arena's own stop at its start";

    h.only<timer>().secondsleft = 0;
    h.step(2);
    EXPECT_FALSE(h.audio.music_playing("music_rush"));
    const int plays = count_lines(h, "play");
    for (const int pause : {1, 0, 1, 0}) {
        h.world.run.pause = pause;
        h.step(3);
    }
    EXPECT_EQ(count_lines(h, "play"), plays) << "stopped by time-up, it stays stopped";
    EXPECT_EQ(count_lines(h, "resume"), 0);
}

// Time-up stops the Rush track; its ending must be heard before that: the final chord, then
// its ring-out to silence, all inside the clock's two minutes, with room to spare for a frame
// loop that runs a little late.
TEST(ArenaMusic, RushTrackEndsAndRingsOutBeforeTimeUpStopsIt) {
    Harness h;
    h.enter(Screen::rushgame);
    ASSERT_EQ(count_lines(h, "play music_rush"), 1) << "started on the arena's first frame";
    int frames = 0;  // after the first, until time-up stops the music
    while (count_lines(h, "stop") < 2 && frames < 4000) {
        h.step();
        ++frames;
    }
    ASSERT_EQ(count_lines(h, "stop"), 2) << "the arena's own stop at its start, then time-up's";
    const double stopped_at = frames / 30.0;  // seconds after the track started
    EXPECT_NEAR(stopped_at, 120, 0.05) << "the two minutes of the Rush clock";

    const Song rush = rush_song();
    double last_onset = 0;
    for (const Note& n : rush.notes) last_onset = std::max(last_onset, n.beat * rush.seconds_per_beat());
    EXPECT_FALSE(rush.loop);
    EXPECT_GE(rush.seconds() - last_onset, 4.0) << "the final chord rings on for seconds before the track ends";
    EXPECT_LE(rush.seconds() + 1.5, stopped_at) << "and the track has ended before time-up";
    EXPECT_GE(last_onset, stopped_at - 10) << "close enough to time-up to sound as the ending";
}

TEST(ArenaMusic, RushTrackThatRanOutIsNotStartedOverByAPause) {
    Harness h;
    h.enter(Screen::rushgame);
    h.step();
    h.audio.run_out();
    for (const int pause : {1, 0, 1, 0}) {
        h.world.run.pause = pause;
        h.step(2);
    }
    EXPECT_EQ(count_lines(h, "play"), 1);
    EXPECT_EQ(count_lines(h, "resume"), 0);
    EXPECT_TRUE(h.audio.music.empty());
}

TEST(MenuMusic, StartsOnTheFirstMenuFrameAndAgainAfterAnythingStoppedIt) {
    Harness h;
    h.boot();
    h.step();
    EXPECT_EQ(h.audio.log, std::vector<std::string>{"play music_menu loop"});
    h.step(10);
    EXPECT_EQ(h.audio.log.size(), 1u) << "a playing track runs on";
    h.audio.stop_music();
    h.step();
    EXPECT_EQ(h.audio.log.back(), "play music_menu loop");
}

TEST(MenuMusic, MutedStaysSilentUntilSwitchedOnAndThenStartsAtOnce) {
    Harness h;
    h.save("musicmute", 1);
    h.boot();
    h.step(Frame().pad(0), 20);
    EXPECT_TRUE(h.audio.log.empty());
    h.world.app.selectorpos = 5;  // the "MUSIC OFF" entry
    h.step(Frame().pad_press(PadButton::a));
    EXPECT_EQ(h.world.app.musicmute, 0);
    EXPECT_EQ(h.audio.log, std::vector<std::string>{"play music_menu loop"}) << "in the frame of the switch";
    EXPECT_EQ(h.saved("musicmute"), 0);
    h.step(Frame().pad(0), 5);
    EXPECT_EQ(h.audio.log.size(), 1u);
}

// The flags are read each time the menu starts; a stored value that is not 0 or 1 reads as 0.
TEST(MuteFlags, AreReadBackAtEachMenuStartAndOddValuesReadAsOn) {
    struct Row {
        const char* stored;  // as it stands in the file; null for no key
        int read;
    };
    const Row rows[] = {{nullptr, 0}, {"0", 0}, {"1", 1}, {"2", 0}, {"-1", 0}, {"0.5", 0}, {"1.000001", 1}, {"yes", 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored ? r.stored : "(none)");
        Harness h;
        if (r.stored) {
            auto ini = h.storage.open_ini(SaveFile::file_name, SaveFile::layout);
            ini->write_text(SaveFile::section, "musicmute", r.stored);
            ini->write_text(SaveFile::section, "soundmute", r.stored);
            ASSERT_TRUE(ini->close());
        }
        h.world.app.musicmute = 1 - r.read;
        h.world.app.soundmute = 1 - r.read;
        h.enter(Screen::menu);
        EXPECT_EQ(h.world.app.musicmute, r.read);
        EXPECT_EQ(h.world.app.soundmute, r.read);
    }
}

TEST(SoundOff, NoEffectFromARunOrItsResultsTallyAndFlairIncluded) {
    Harness h;
    h.save("soundmute", 1);
    h.save("rushhs", 10);
    h.boot();
    h.enter(Screen::rushgame);
    h.step(5);
    h.world.run.score = 500;  // past the stored best
    h.step(5);
    kill_ship(h);
    h.step(100);  // death countdown, respawn
    h.enter(Screen::rushgameover);
    h.step(150);  // the whole tally, the flair shrinking and landing
    EXPECT_EQ(count_lines(h, "sound"), 0);
    // The same run with sound on makes every one of those sounds.
    h.world.app.soundmute = 0;
    h.save("soundmute", 0);
    h.save("rushhs", 10);
    h.enter(Screen::rushgame);
    h.step(5);
    h.world.run.score = 500;
    h.step(5);
    kill_ship(h);
    h.step(100);
    h.enter(Screen::rushgameover);
    h.step(150);
    for (const char* s : {"sound newhighscore", "sound death", "sound respawn", "sound scorecount"})
        EXPECT_GT(count_lines(h, s), 0) << s;
}

}  // namespace
}  // namespace quorvex::testing
