// How long quorvex-video takes to write the golden two-minute Rush run as a 1280 x 720 WebM
// at 30 pictures a second, the whole program's work from the replay file to the renamed
// video: the headless check, the game's steps and drawing, the mixing, VP9 and Opus. The
// aim is less time than the run lasts (121.5 s of play). The pictures are drawn on one
// thread while the encoder takes all the cores it finds.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "audio/library.h"
#include "video/video_command.h"

namespace quorvex {
namespace {

void BM_VideoGoldenRushRun1280x720(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("quorvex-video-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    // The music is made (or read from the cache) once, before the clock runs, as a player's
    // machine that has run the game has it.
    AudioLibrary(false, AudioLibrary::Keep::cached).wait();
    VideoOptions o;
    o.replay = std::string(QUORVEX_SOURCE_DIR) + "/tests/golden/rush.replay";
    o.mode = "rush";
    o.out = (dir / "rush.webm").string();
    std::int64_t frames = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        VideoRun run{out, err, false, [] { return 0.0; }, {}};
        if (video_command(o, run) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
        frames += 3646;  // the golden run's frames (tests/golden/rush.json)
    }
    state.counters["video_bytes"] = static_cast<double>(fs::file_size(o.out));
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] = benchmark::Counter(static_cast<double>(frames) / 30.0, benchmark::Counter::kIsRate);
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_VideoGoldenRushRun1280x720)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace quorvex
