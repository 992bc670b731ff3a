// What the save file costs a frame in the game's own storage, whose writer thread does the
// syncing: a frame with one hazard's kill (its two lifetime counters), and the frame of a
// chain blast that kills twenty, each with the hand-over at the frame's end; and the start's
// first look at the file, read from the disk and parsed.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "platform/posix/file_storage.h"
#include "shared/savefile.h"

namespace quorvex {
namespace {

// A save as a player's looks after some play, in a directory of its own.
struct PlayedSave {
    PlayedSave()
        : dir(std::filesystem::temp_directory_path() /
              ("quorvex-save-bench-" + std::to_string(std::random_device{}()))),
          storage(dir.string()) {
        storage.write_in_background();
        SaveFile save(storage);
        for (const char* key : {"musicmute", "soundmute", "controlscale", "sliderdistance", "tilt", "resw", "resh",
                                "fullscreen", "hscore", "hmulti", "rushhs", "hrushmulti", "pachs", "hpacmulti",
                                "normplays", "rushplays", "pacplays", "enemieskilled", "lifetimenorm", "bombs",
                                "multipliers", "pointseaten", "cleanpacpoints", "lifetimepacs", "playtime"})
            save.write(key, 1234);
        save.write_text("playername", "AcePilot20");
    }
    ~PlayedSave() {
        storage.drain();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void kill() {
        SaveFile save(storage);
        save.add("enemieskilled", 1);
        save.add("lifetimenorm", 70);
    }

    std::filesystem::path dir;
    FileStorage storage;
};

void BM_SaveOneKillFrame(benchmark::State& state) {
    PlayedSave s;
    for (auto _ : state) {
        s.kill();
        s.storage.flush();
    }
}
BENCHMARK(BM_SaveOneKillFrame);

void BM_SaveChainBlastFrame(benchmark::State& state) {
    PlayedSave s;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) s.kill();
        s.storage.flush();
    }
}
BENCHMARK(BM_SaveChainBlastFrame);

// As the start reads it: a storage that holds nothing yet opens the file and reads the
// settings the boot step reads.
void BM_SaveFirstRead(benchmark::State& state) {
    PlayedSave s;
    s.storage.drain();
    for (auto _ : state) {
        FileStorage fresh(s.dir.string());
        SaveFile save(fresh);
        benchmark::DoNotOptimize(save.read("controlscale", 1));
        benchmark::DoNotOptimize(save.read("sliderdistance", 96));
        benchmark::DoNotOptimize(save.read_text("playername", "Anonymous"));
    }
}
BENCHMARK(BM_SaveFirstRead);

}  // namespace
}  // namespace quorvex
