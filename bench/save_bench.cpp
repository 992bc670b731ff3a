// What the save file costs a frame in the game's own storage, whose writer thread does the
// syncing: a frame with one hazard's kill (its two lifetime counters), and the frame of a
// chain blast that kills twenty, each with the hand-over at the frame's end; the same kill
// in a save of a megabyte, as a file grown by hand or by another program reads; the start's
// first look at the file, read from the disk and parsed; and the frame that starts a run,
// whose recording replaces the last run's replay.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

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

// A save just under the read bound: the header, a high score, then short keys of no use to
// the game, one a line
// (arg 0), or the game's own keys with a player name of most of a megabyte (arg 1).
void BM_SaveKillFrameInAMegabyteSave(benchmark::State& state) {
    PlayedSave s;
    s.storage.drain();
    std::string big = "[Quorvex]\nhscore=1230\n";
    if (state.range(0) == 0) {
        for (int i = 0; big.size() + 11 <= 1040006; ++i) {
            char line[16];
            std::snprintf(line, sizeof line, "k%07d=1\n", i);
            big += line;
        }
    } else {
        big += "playername=" + std::string(1000000, 'n') + "\n";
    }
    {
        std::FILE* f = std::fopen((s.dir / "savedata.ini").c_str(), "wb");
        if (!f || std::fwrite(big.data(), 1, big.size(), f) != big.size()) state.SkipWithError("cannot write the save");
        if (f) std::fclose(f);
    }
    FileStorage storage(s.dir.string());
    storage.write_in_background();
    {
        SaveFile save(storage);  // the start's first look reads and parses it
        benchmark::DoNotOptimize(save.read("hscore", 0));
    }
    for (auto _ : state) {
        {
            SaveFile save(storage);
            save.add("enemieskilled", 1);
            save.add("lifetimenorm", 70);
        }
        storage.flush();
    }
    storage.drain();
}
BENCHMARK(BM_SaveKillFrameInAMegabyteSave)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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

// The run's first frame opens its mode's last-run file for writing over the replay of the
// run before (arg: its records, five lines each; a two-minute Rush and an hour of Endless),
// written out to the disk as it is by the time the next run starts, and records one frame.
void BM_ReplayOpenOverTheLastRun(benchmark::State& state) {
    PlayedSave s;
    std::string last;
    for (std::int64_t r = 0; r < state.range(0); ++r) last += "12.5\n270\n6.25\n57\n43\n";
    const std::string file = (s.dir / "endreplay.txt").string();
    for (auto _ : state) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, last.data(), last.size()) != static_cast<ssize_t>(last.size()) || ::fsync(fd) != 0)
            state.SkipWithError("cannot write the last run's replay");
        if (fd >= 0) ::close(fd);
        // Minutes pass between two runs' starts: the disk's journal has long taken the file in.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto from = std::chrono::steady_clock::now();
        std::unique_ptr<TextWriter> w = s.storage.open_write("endreplay.txt");
        for (const double v : {12.5, 270.0, 6.25, 57.0, 43.0}) w->write_number_line(v);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count());
        // The run goes on for a while before it ends and its file is closed.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        w->close();
        w.reset();
        s.storage.drain();
    }
}
BENCHMARK(BM_ReplayOpenOverTheLastRun)->Arg(3600)->Arg(108000)->Iterations(40)->UseManualTime();

}  // namespace
}  // namespace quorvex
