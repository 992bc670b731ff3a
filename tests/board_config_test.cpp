// Where the player's own board settings are looked for, and what is taken from the file.
#include <cstdlib>
#include <fstream>

#include "harness.h"
#include "platform/posix/board_config.h"

namespace quorvex::testing {
namespace {

// Sets an environment variable for one test and puts it back afterwards.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        // The old value is copied because setenv may invalidate what getenv returned. had_ tells a
        // variable that was set but empty from one that was unset.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvVar() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object, as a string literal does.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(BoardConfig, LivesInTheConfigDirectory) {
    struct Case { const char *xdg, *home, *path; };
    // An absolute XDG_CONFIG_HOME wins. Unset, empty or relative, it gives way to .config under
    // HOME, and with neither variable the path is empty.
    const Case cases[] = {{"/cfg", "/home/p", "/cfg/quorvex/board.ini"},
                          {nullptr, "/home/p", "/home/p/.config/quorvex/board.ini"},
                          {"", "/home/p", "/home/p/.config/quorvex/board.ini"},
                          {"relative/dir", "/home/p", "/home/p/.config/quorvex/board.ini"},
                          {nullptr, nullptr, ""}};
    for (const Case& c : cases) {
        // Both are restored at the end of each pass, so no case sees the values of the one before.
        EnvVar xdg("XDG_CONFIG_HOME", c.xdg);
        EnvVar home("HOME", c.home);
        EXPECT_EQ(board_config_path(), c.path) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(BoardConfig, ReadsTheBoardSectionAndNothingElse) {
    TempDir dir;
    const std::string path = dir.str() + "/board.ini";
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is read back.
    std::ofstream(path) << "board_endpoint = http://outside/handle_score.php\n"
                           "[other]\nboard_tag_rush = wrong\n"
                           "[board]\nboard_endpoint = http://127.0.0.1:8787/handle_score.php\n"
                           "board_tag_rush=abcdefghijrushklmno\n";
    const auto values = read_board_config(path);
    // The endpoint above the first section and the tag under [other] are left out. The two that
    // remain show that spaces around the equals sign are optional.
    EXPECT_EQ(values.size(), 2u);
    EXPECT_EQ(values.at("board_endpoint"), "http://127.0.0.1:8787/handle_score.php");
    EXPECT_EQ(values.at("board_tag_rush"), "abcdefghijrushklmno");
    EXPECT_TRUE(read_board_config(dir.str() + "/missing.ini").empty());
    EXPECT_TRUE(read_board_config(dir.str()).empty());  // a directory is no file
}

}  // namespace
}  // namespace quorvex::testing
