// Any bytes as a replay file: the reader never crashes, never hands the arena a walk value
// outside 1..100 and 1..99 or a number that is not finite, and a playback of the bytes in
// every mode ends without a crash. The first byte picks the mode, the rest is the file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

#include "platform/zlib/packed_replay.h"
#include "runner/replay_runner.h"
#include "platform/posix/line_reader.h"
#include "shared/mode_table.h"
#include "shared/replay_record.h"

namespace {

// One file per fuzzing process, removed when it ends. Kept for the whole process (never
// destroyed), so the removal at exit can still name it.
const std::string& scratch_file() {
    static const std::string* path = [] {
        auto* p = new std::string("/tmp/quorvex-fuzz-replay-" + std::to_string(::getpid()) + ".txt");
        std::atexit([] { std::remove(scratch_file().c_str()); });
        return p;
    }();
    return *path;
}

bool zero(const quorvex::ReplayRecord& r) {
    return r.image_angle == 0 && r.direction == 0 && r.speed == 0 && r.stepx == 0 && r.stepy == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvex;
    if (size == 0) return 0;
    const ModeInfo& mode = mode_table[data[0] % mode_table.size()];
    {
        std::FILE* f = std::fopen(scratch_file().c_str(), "wb");
        if (!f) return 0;
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }

    auto reader = open_line_reader(scratch_file());
    if (!reader) std::abort();
    for (;;) {
        const ReplayRead read = read_replay_record(reader.get());
        if (read.outcome != ReplayRead::Outcome::taken) {
            if (!zero(read.record)) std::abort();
            break;
        }
        if (!read.record.plausible()) std::abort();
    }

    const auto played = run_replay(scratch_file(), mode, PlatformKind::linux);
    // A file that begins as a packed replay is unpacked whole first; one that does not
    // unpack is no replay, and only such a file may go unplayed.
    const bool packed = looks_packed(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    if (!played && !packed) std::abort();
    if (played && (played->frames < 1 || !std::isfinite(played->score.raw()))) std::abort();
    return 0;
}
