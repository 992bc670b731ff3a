// Where the save directory lies, and a game that has none it can make: it plays on, keeps
// what it writes in memory, says so once, and never writes anywhere else instead.
#include <filesystem>
#include <fstream>

#include "harness.h"
#include "platform/posix/save_directory.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;

TEST(SaveDirectory, FollowsTheBaseDirectoryRules) {
    struct Case {
        const char* xdg_data_home;  // null: unset
        const char* home;
        const char* path;
        const char* problem;
    };
    const Case cases[] = {
        {"/data", "/home/ace", "/data/quorvex", ""},
        {nullptr, "/home/ace", "/home/ace/.local/share/quorvex", ""},
        {"", "/home/ace", "/home/ace/.local/share/quorvex", ""},          // empty: as unset
        {"saves", "/home/ace", "/home/ace/.local/share/quorvex", ""},     // relative: passed over
        {"./saves", nullptr, "", "HOME is not set"},
        {nullptr, "", "", "HOME is empty"},                               // not the root
        {nullptr, "home/ace", "", "HOME is not a full path"},
        {"/data", nullptr, "/data/quorvex", ""},
        {nullptr, "/", "/.local/share/quorvex", ""},
        {"/data/", "/home/ace", "/data/quorvex", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg_data_home ? c.xdg_data_home : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        const SaveDirectory d = save_directory(c.xdg_data_home, c.home);
        EXPECT_EQ(d.path, c.path);
        EXPECT_EQ(d.problem, c.problem);
    }
}

// The game's own writes in one handler, read back by the next.
void play_a_little(FileStorage& storage) {
    {
        SaveFile save(storage);
        save.write("hscore", 5);
        save.write_text("playername", "AcePilot20");
    }
    EXPECT_TRUE(storage.flush());
    SaveFile save(storage);
    EXPECT_EQ(save.read("hscore", 0), 5);
    EXPECT_EQ(save.read_text("playername", "Anonymous"), "AcePilot20");
}

TEST(NoSaveDirectory, ADirectoryThatCannotBeMadeLeavesTheGamePlayingWithoutSavingAndSaysSoOnce) {
    TempDir dir;
    // XDG_DATA_HOME a regular file; a HOME so long that no path under it can be made.
    const fs::path a_file = dir.path() / "data";
    std::ofstream(a_file) << "not a folder";
    struct Case {
        const char* what;
        std::string directory;
    };
    const Case cases[] = {
        {"under a regular file", (a_file / "quorvex").string()},
        {"too long a path", dir.str() + "/" + std::string(4090, 'h') + "/.local/share/quorvex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::testing::internal::CaptureStderr();
        {
            FileStorage storage(c.directory);
            EXPECT_FALSE(storage.saving());
            for (int frame = 0; frame < 3; ++frame) play_a_little(storage);
            EXPECT_EQ(storage.open_write("endreplay.txt"), nullptr);
            EXPECT_EQ(storage.open_read("endreplay.txt"), nullptr);
            EXPECT_FALSE(storage.copy("endreplay.txt", "endhsreplay.txt"));
            EXPECT_FALSE(storage.exists("endreplay.txt"));
            EXPECT_TRUE(storage.failing().empty());
            storage.drain();
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(said.rfind("quorvex: cannot make the save directory ", 0), 0u) << said;
        EXPECT_NE(said.find("; playing without saving\n"), std::string::npos) << said;
    }
    EXPECT_EQ(read_all(a_file), "not a folder");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(NoSaveDirectory, NoneAtAllWritesNothingAnywhere) {
    // With no directory, no name of the save folder's files may be taken as one in the
    // folder the game was started from.
    TempDir here;
    const fs::path was = fs::current_path();
    fs::current_path(here.path());
    std::ofstream("endreplay.txt") << "1\n2\n";
    ::testing::internal::CaptureStderr();
    {
        FileStorage storage("");
        EXPECT_FALSE(storage.saving());
        play_a_little(storage);
        EXPECT_EQ(storage.open_read("endreplay.txt"), nullptr);
        EXPECT_EQ(storage.open_write("endreplay.txt"), nullptr);
        EXPECT_FALSE(storage.exists("endreplay.txt"));
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    fs::current_path(was);
    EXPECT_EQ(said, "");  // the game says why it has none
    EXPECT_EQ(std::distance(fs::directory_iterator(here.path()), fs::directory_iterator()), 1);
    EXPECT_EQ(read_all(here.path() / "endreplay.txt"), "1\n2\n");
}

}  // namespace
}  // namespace quorvex::testing
