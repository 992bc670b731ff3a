// The save file survives the game being killed at any moment of a save and any step of the
// replace failing: on disk there is always the old file or the new one, never a mix, and
// a failed step loses nothing the game still holds.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "harness.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;

// Version n of the save: a few keys that must agree with each other and a name long
// enough that a torn write would show.
void write_version(FileStorage& storage, int n) {
    {
        SaveFile save(storage);
        save.write("normplays", n);
        save.write("hscore", n * 7);
        save.write_text("playername", std::string(static_cast<std::size_t>(200 + n % 50), char('a' + n % 26)));
        save.write("pachs", n * 13);
    }
    storage.flush();
}

// Which version the file on disk holds; -1 when it is none of them.
int version_on_disk(const std::string& dir) {
    FileStorage storage(dir);
    SaveFile save(storage);
    const int n = static_cast<int>(save.read("normplays", -1).raw());
    if (n < 0) return -1;
    const std::string name = save.read_text("playername", "");
    const bool whole = save.read("hscore", -1) == n * 7 && save.read("pachs", -1) == n * 13 &&
                       name == std::string(static_cast<std::size_t>(200 + n % 50), char('a' + n % 26));
    return whole ? n : -1;
}

TEST(SaveCrash, KilledAtRandomMomentsTheFileIsAlwaysTheOldOrTheNewOne) {
    TempDir dir;
    {
        FileStorage storage(dir.str());
        write_version(storage, 0);
    }
    std::mt19937 rng(20261223);
    // Hundreds of kills; more by QUORVEX_CRASH_KILLS for a longer hunt.
    const char* env = std::getenv("QUORVEX_CRASH_KILLS");
    const int kills = env ? std::atoi(env) : 300;
    int last = 0, mid_replace = 0, left_before = temp_files_of(dir.path(), "savedata.ini");
    for (int k = 0; k < kills; ++k) {
        const int first = last + 1;
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves as the game does, one version after another, until it is killed. It says
            // when its first save is done, so every kill falls inside the run of saves.
            ::close(ready[0]);
            FileStorage storage(dir.str());
            write_version(storage, first);
            (void)!::write(ready[1], "s", 1);
            for (int n = first + 1;; ++n) write_version(storage, n);
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 1500)(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        // A kill between a temporary file's creation and its rename leaves it behind.
        const int left = temp_files_of(dir.path(), "savedata.ini");
        mid_replace += left > left_before;
        left_before = left;
        const int now = version_on_disk(dir.str());
        ASSERT_GE(now, 0) << "after kill " << k << " the file is torn:\n" << read_all(dir.path() / "savedata.ini");
        // The child's first save was whole before the kill; after it, the old or a new one.
        ASSERT_GE(now, first) << "kill " << k << ": " << now << " after " << last;
        last = now;
    }
    // Some kills fell between the temporary file's creation and its rename.
    EXPECT_GT(mid_replace, 0);
    std::printf("save crash test: %d kills survived, %d of them in the middle of a replace, last version %d\n", kills,
                mid_replace, last);
}

struct StepCase {
    FileStorage::Step step;
    int error;
    bool file_is_new;  // the step fails after the new file is in place
    const char* name;
};

class SaveStepFails : public ::testing::TestWithParam<StepCase> {};

TEST_P(SaveStepFails, TheFileOnDiskIsWholeAndTheWriteIsKeptUntilItSucceeds) {
    const StepCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir.path() / "savedata.ini";
    FileStorage storage(dir.str());
    write_version(storage, 1);
    const std::string old_text = read_all(file);

    ::testing::internal::CaptureStderr();
    int calls = 0;
    storage.inject = [&](FileStorage::Step s) {
        calls += s == c.step;
        return s == c.step ? c.error : 0;
    };
    write_version(storage, 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(version_on_disk(dir.str()), c.file_is_new ? 2 : 1);
    if (!c.file_is_new) {
        EXPECT_EQ(read_all(file), old_text);
    }
    EXPECT_EQ(temp_files_of(dir.path(), "savedata.ini"), 0);
    {
        SaveFile save(storage);  // the game plays on with what it wrote
        EXPECT_EQ(save.read("normplays", 0), 2);
    }
    EXPECT_EQ(storage.failing().count("savedata.ini"), 1u);

    // Still failing: tried again at the next flush, told only once.
    EXPECT_FALSE(storage.flush());
    storage.inject = nullptr;
    EXPECT_TRUE(storage.flush());
    EXPECT_EQ(version_on_disk(dir.str()), 2);
    EXPECT_TRUE(storage.failing().empty());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    EXPECT_NE(said.find(std::string("cannot write savedata.ini (") + c.name), std::string::npos) << said;
    EXPECT_NE(said.find("savedata.ini is saved again"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, SaveStepFails,
    ::testing::Values(StepCase{FileStorage::Step::open, EACCES, false, "open"},
                      StepCase{FileStorage::Step::open, ENOSPC, false, "open"},
                      StepCase{FileStorage::Step::write, ENOSPC, false, "write"},
                      StepCase{FileStorage::Step::write, EIO, false, "write"},
                      StepCase{FileStorage::Step::fsync, EIO, false, "fsync"},
                      StepCase{FileStorage::Step::close, EIO, false, "close"},
                      StepCase{FileStorage::Step::rename, EPERM, false, "rename"},
                      StepCase{FileStorage::Step::rename, EXDEV, false, "rename"},
                      StepCase{FileStorage::Step::dir_fsync, EIO, true, "directory fsync"}),
    [](const ::testing::TestParamInfo<StepCase>& i) {
        std::string n = i.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n + "_" + std::to_string(i.param.error);
    });

}  // namespace
}  // namespace quorvex::testing
