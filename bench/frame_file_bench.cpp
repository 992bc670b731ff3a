// What a frame pays for keeping its count in the frame file a driver of the game reads.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/state.h"
#include "platform/posix/frame_file.h"

namespace quorvex {
namespace {

void BM_FrameFileFrameDone(benchmark::State& state) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "quorvex-frame-file-bench";
    {
        FrameFile file(path.string());
        if (!file.open()) state.SkipWithError("cannot make the frame file");
        for (auto _ : state) file.frame_done(screen_name(Screen::rushgame));
        benchmark::DoNotOptimize(file.frames());
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_FrameFileFrameDone);

}  // namespace
}  // namespace quorvex
