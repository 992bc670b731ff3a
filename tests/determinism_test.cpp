// The same seed and the same input give the same game, bit for bit, in two separate runs
// of the program: nothing may hang on addresses, uninitialised memory, the clock or the
// order of a hash table. Each run is a fresh process (its own address layout), started
// from this test binary and running the hidden case below.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "random_player.h"

extern char** environ;

namespace quorvex::testing {
namespace {

constexpr long determinism_frames = 20000;

// Everything that makes up the game's state at the end, as text: a difference shows where.
std::string final_state(Harness& h) {
    std::ostringstream out;
    out.precision(17);
    out << "screen " << screen_name(h.world.screen()) << " frame " << h.world.frame_number() << "\n";
    const RunState& r = h.world.run;
    out << "run " << r.score.raw() << " " << r.multiplier.raw() << " " << r.chaintimer.raw() << " " << r.stepx.raw()
        << " " << r.stepy.raw() << " " << r.pointseaten.raw() << " " << r.rempoints.raw() << "\n";
    out << "view " << h.world.view.x << " " << h.world.view.y << " " << h.world.view.w << " " << h.world.view.h << "\n";
    for (const Instance* i : h.world.instances()) {
        out << i->id() << " " << (i->sprite_index ? i->sprite_index->name : "-") << " " << i->x.raw() << " "
            << i->y.raw() << " " << i->speed.raw() << " " << i->direction.raw() << " " << i->image_angle.raw() << " "
            << i->image_index.raw() << "\n";
    }
    std::ifstream save(h.dir.path() / "savedata.ini");
    out << save.rdbuf();
    return out.str();
}

// Run only by the test below, in a process of its own.
TEST(Determinism, DISABLED_PlayAndPrintTheFinalState) {
    const char* out_path = std::getenv("QUORVEX_DETERMINISM_OUT");
    ASSERT_NE(out_path, nullptr);
    Harness h;
    h.boot();
    play_randomly(h, 77, determinism_frames, [&](long) { h.audio.log.clear(); });
    std::ofstream(out_path) << final_state(h);
}

std::string run_in_own_process(const std::string& out) {
    const std::string filter = "--gtest_filter=Determinism.DISABLED_PlayAndPrintTheFinalState";
    const std::string also = "--gtest_also_run_disabled_tests";
    char* argv[] = {const_cast<char*>("quorvex_tests"), const_cast<char*>(filter.c_str()),
                    const_cast<char*>(also.c_str()), nullptr};
    std::vector<std::string> env_text{"QUORVEX_DETERMINISM_OUT=" + out};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "QUORVEX_DETERMINISM_OUT=", 24) != 0 && std::strncmp(*e, "GTEST_", 6) != 0)
            env_text.emplace_back(*e);
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return "spawn failed: " + std::string(std::strerror(rc));
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the run failed";
    std::ifstream in(out);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Determinism, TheSameSeedAndInputGiveTheSameFinalStateInTwoProcesses) {
    TempDir dir;
    const std::string a = run_in_own_process((dir.path() / "a.txt").string());
    const std::string b = run_in_own_process((dir.path() / "b.txt").string());
    ASSERT_GT(a.size(), 100u) << a;
    EXPECT_EQ(a, b);
    // The state is that of a game that was played, not of one left at the menu.
    EXPECT_NE(a.find("frame " + std::to_string(determinism_frames + 1)), std::string::npos) << a.substr(0, 200);
}

}  // namespace
}  // namespace quorvex::testing
