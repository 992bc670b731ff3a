#pragma once
// An Endless arena holding the ship and whatever else a case asks for, on a touch build.
#include <functional>

#include "arena/player.h"
#include "harness.h"
#include "replay_walk.h"

namespace quorvex::testing {

class Arena : public ::testing::Test {
protected:
    explicit Arena(std::function<void(World&)> also = {}, PlatformKind kind = PlatformKind::android)
        : h(kind, table(std::move(also))) {
        h.enter(Screen::game);
    }

    static ScreenTable table(std::function<void(World&)> also) {
        ScreenTable t = make_screen_table();
        t[static_cast<std::size_t>(Screen::game)].populate = [also](World& w) {
            w.create<player>(1040, 656);
            if (also) also(w);
        };
        return t;
    }

    // Starts the arena again as a replay of `frames` standing-still records, with the walk
    // a ship makes.
    void start_replay(int frames) {
        auto out = h.storage.open_write("endhsreplay.txt");
        for (const WalkStep& s : honest_walk(frames))
            for (double v : {0.0, 0.0, 0.0, s.stepx, s.stepy}) out->write_number_line(v);
        out->close();
        h.world.app.replaying = 1;
        h.world.app.replayrecent = 0;
        h.enter(Screen::game);
    }

    player& ship() { return h.only<player>(); }
    RunState& run() { return h.world.run; }
    World& w() { return h.world; }
    Harness h;
};

}  // namespace quorvex::testing
