// A verified board takes a posted best only when its replay plays, by the game's own rules,
// to a finished run with exactly that score.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <string>

#include "runner/run_check.h"
#include "platform/zlib/packed_replay.h"
#include "shared/rules_version.h"

namespace quorvex {
namespace {

std::string golden(std::string_view mode) {
    const auto path = std::filesystem::path(QUORVEX_SOURCE_DIR) / "tests" / "golden" / (std::string(mode) + ".replay");
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Golden {
    const char* mode;
    std::int64_t score;
    const char* ended;
};
constexpr Golden goldens[] = {{"endless", 40, "death"}, {"rush", 68820, "time_up"}, {"pacifism", 376, "death"}};

RunVerdict check(std::string_view mode, std::int64_t score, const std::string& packed, int rules = rules_version) {
    return check_posted_run(PostedRun{mode_by_id(mode), score, rules, packed});
}

TEST(RunCheck, AnHonestRunOfEachModeIsAccepted) {
    for (const Golden& g : goldens) {
        const RunVerdict v = check(g.mode, g.score, pack_replay(golden(g.mode)));
        EXPECT_TRUE(v.accepted) << g.mode << ": " << v.reason;
        EXPECT_EQ(v.result.ended, g.ended) << g.mode;
    }
}

// Replaces the n-th line (from 0) of a replay's text.
std::string with_line(const std::string& text, int n, const std::string& line) {
    std::size_t at = 0;
    for (int k = 0; k < n; ++k) at = text.find('\n', at) + 1;
    return text.substr(0, at) + line + text.substr(text.find('\n', at));
}

TEST(RunCheck, ATamperedRunIsRefusedWithItsReason) {
    const std::string rush = golden("rush");
    struct Case {
        const char* what;
        std::int64_t score;
        std::string body;
        int rules;
        const char* reason;  // the start of the one-line reason
    };
    const Case cases[] = {
        {"the score raised by 10", 68830, pack_replay(rush), rules_version, "the replay scores 68820, not 68830"},
        {"a speed no ship makes", 68820, pack_replay(with_line(rush, 5 * 100 + 2, "7.5")), rules_version,
         "the replay holds a record no ship can make at frame 101"},
        {"a walk that jumps", 68820, pack_replay(with_line(rush, 5 * 200 + 3, "99")), rules_version,
         "the replay holds a record no ship can make at frame 201"},
        {"records cut short", 68820, pack_replay(rush.substr(0, rush.size() / 2)), rules_version,
         "the replay runs out before the run ends"},
        {"a body cut short", 68820, pack_replay(rush).substr(0, 1000), rules_version, "the replay is not a whole packed"},
        {"a garbage body", 68820, std::string(4000, 'x'), rules_version, "the replay is not a whole packed"},
        {"the plain records unpacked", 68820, rush, rules_version, "the replay is not a whole packed"},
        {"no body", 68820, "", rules_version, "no replay came with the score"},
        {"another rules version", 68820, pack_replay(rush), rules_version + 1, "the run was played by rules"},
    };
    for (const Case& c : cases) {
        const RunVerdict v = check("rush", c.score, c.body, c.rules);
        EXPECT_FALSE(v.accepted) << c.what;
        EXPECT_EQ(v.reason.rfind(c.reason, 0), 0u) << c.what << ": " << v.reason;
        EXPECT_EQ(v.reason.find('\n'), std::string::npos) << c.what;
    }
}

TEST(RunCheck, ARunThatTakesLongerThanItsLengthAllowsIsRefused) {
    // A processor clock that has gone a whole second at every look: the budget of a second
    // and a little for the frames is spent at the first look after the start.
    double now = 0;
    CheckBudget budget;
    budget.cpu = [&now] { return now += 1.0; };
    const RunVerdict v = check_posted_run(PostedRun{mode_by_id("endless"), 40, rules_version, pack_replay(golden("endless"))}, budget);
    EXPECT_FALSE(v.accepted);
    EXPECT_EQ(v.reason, "the replay took longer to play than its length allows");
}

TEST(RunCheck, AStopEndsTheCheckUnjudged) {
    std::atomic<bool> stop = true;
    const RunVerdict v = check_posted_run(PostedRun{mode_by_id("rush"), 68820, rules_version, pack_replay(golden("rush"))}, {},
                                          [&stop] { return !stop; });
    EXPECT_FALSE(v.accepted);
    EXPECT_EQ(v.reason, "stopped");
}

}  // namespace
}  // namespace quorvex

namespace quorvex {
namespace {

// A board entry's replay, downloaded as the board hands it out (packed), plays as the plain
// file does; a packed file that does not unpack whole is no replay.
TEST(RunCheck, APackedReplayFilePlaysAsThePlainOne) {
    const auto dir = std::filesystem::temp_directory_path() / ("quorvex-packed-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const Golden& g : goldens) {
        const std::string text = golden(g.mode);
        const auto plain = dir / "plain.txt", packed = dir / "packed.replay", broken = dir / "broken.replay";
        std::ofstream(plain, std::ios::binary) << text;
        std::ofstream(packed, std::ios::binary) << pack_replay(text);
        std::ofstream(broken, std::ios::binary) << pack_replay(text).substr(0, 300);
        const auto want = run_replay(plain.string(), *mode_by_id(g.mode), PlatformKind::linux);
        const auto got = run_replay(packed.string(), *mode_by_id(g.mode), PlatformKind::linux);
        ASSERT_TRUE(want && got) << g.mode;
        EXPECT_EQ(to_json(*got), to_json(*want)) << g.mode;
        EXPECT_EQ(got->ended, g.ended) << g.mode;
        EXPECT_FALSE(run_replay(broken.string(), *mode_by_id(g.mode), PlatformKind::linux)) << g.mode;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quorvex
