#pragma once
// Runs to post, honest and tampered: the golden replays of each mode (real recorded runs)
// and hand-made files whose records no ship could make.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../replay_walk.h"
#include "platform/zlib/packed_replay.h"

namespace quorvex::board::testing {

struct GoldenRun {
    const char* mode;
    std::int64_t score;  // what its playback scores
};
inline constexpr GoldenRun golden_runs[] = {{"rush", 68820}, {"endless", 40}, {"pacifism", 376}};

// The records of a golden replay, as the game writes them.
inline std::string golden_records(std::string_view mode) {
    const auto path = std::filesystem::path(QUORVEX_SOURCE_DIR) / "tests" / "golden" / (std::string(mode) + ".replay");
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
// As the game posts it: packed.
inline std::string golden_post(std::string_view mode) { return pack_replay(golden_records(mode)); }

// The records with line n (from 0) replaced.
inline std::string with_line(const std::string& text, int n, const std::string& line) {
    std::size_t at = 0;
    for (int k = 0; k < n; ++k) at = text.find('\n', at) + 1;
    return text.substr(0, at) + line + text.substr(text.find('\n', at));
}

// Straight up from the centre at full speed, and on into the top wall at the 34th frame,
// where the border rule would have turned the ship: a run that flies out of the arena.
inline std::string through_the_wall() {
    using quorvex::testing::record_lines;
    using quorvex::testing::walk_at;
    std::string climb = record_lines(90, 90, 3, walk_at(0));
    for (int k = 1; k < 40; ++k) climb += record_lines(90, 90, 7, walk_at(k));
    return climb;
}

}  // namespace quorvex::board::testing
