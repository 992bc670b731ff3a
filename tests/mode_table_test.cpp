// Each row of the mode table as the shipped screens live it: entering the mode's arena
// starts a run of that mode, counts the play under its key and plays back its own replay
// files; a replay that runs out leaves for the mode's own result screen.
#include <string>

#include "arena/player.h"
#include "harness.h"
#include "replay_walk.h"
#include "shared/mode_table.h"

namespace quorvex::testing {
namespace {

// A replay of one frame standing still with its image angle at `mark`, then a walk of 0:
// the end of the recorded run.
void write_replay(Storage& storage, std::string_view file, double mark) {
    auto out = storage.open_write(file);
    const WalkStep first = walk_at(0);
    for (const double v : {mark, 0.0, 0.0, first.stepx, first.stepy, 0.0, 0.0, 0.0, 0.0, 0.0})
        out->write_number_line(v);
    out->close();
}

TEST(ModeTable, EnteringAModesArenaStartsARunOfThatModeAndCountsItsPlay) {
    for (const ModeInfo& info : mode_table) {
        SCOPED_TRACE(info.id);
        Harness h;
        h.world.run.mode = info.mode == Mode::endless ? Mode::rush : Mode::endless;  // a stale mode
        h.save(info.plays_key, 4);
        h.enter(info.arena);
        EXPECT_EQ(h.world.run.mode, info.mode);
        EXPECT_EQ(h.saved(info.plays_key), 5);
        for (const ModeInfo& other : mode_table) {
            if (&other == &info) continue;
            EXPECT_EQ(h.saved(other.plays_key), -999) << other.plays_key;
        }
    }
}

TEST(ModeTable, AReplayPlaysTheModesOwnFilesAndEndsOnItsResultScreen) {
    for (const ModeInfo& info : mode_table) {
        for (const bool recent : {false, true}) {
            SCOPED_TRACE(std::string(info.id) + (recent ? ", last run" : ", best run"));
            Harness h;
            // Every mode's files are there, each with its own image angle, so that reading
            // another mode's (or the other kind of) file shows.
            for (const ModeInfo& any : mode_table) {
                const double mark = 10 + 10 * static_cast<double>(any.mode);
                write_replay(h.storage, any.bestreplay, mark);
                write_replay(h.storage, any.lastreplay, mark + 5);
            }
            h.world.app.replaying = 1;
            h.world.app.replayrecent = recent ? 1 : 0;
            h.enter(info.arena);
            h.step();
            EXPECT_EQ(h.only<player>().image_angle, 10 + 10 * static_cast<double>(info.mode) + (recent ? 5 : 0));
            EXPECT_EQ(h.world.run.stepx, walk_at(0).stepx);
            EXPECT_EQ(h.world.screen(), info.arena);
            h.step();  // the walk reads 0: the recorded run is over
            EXPECT_EQ(h.world.screen(), info.results);
        }
    }
}

}  // namespace
}  // namespace quorvex::testing
