// The file a driver of the game (the end-to-end runs) reads the game's progress from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/posix/frame_file.h"
#include "harness.h"

namespace quorvex::testing {
namespace {

// What the run script reads: "frame N screen NAME N", spaces, and the line's end.
std::string line_of(const std::string& text) {
    // The text must be exactly one line_size line ending in a newline, so a remnant of a longer
    // line or a second line fails here even when the words compared below agree.
    EXPECT_EQ(text.size(), FrameFile::line_size);
    EXPECT_EQ(text.back(), '\n');
    // The padding is cut from the end, so callers compare the words alone. A text of nothing but
    // spaces and newlines gives npos and becomes an empty string.
    const std::size_t end = text.find_last_not_of(" \n");
    return text.substr(0, end == std::string::npos ? 0 : end + 1);
}

TEST(FrameFile, HoldsTheFramesSimulatedAndTheScreenAfterEachFrame) {
    TempDir dir;
    const auto path = dir.path() / "frames";
    FrameFile file(path.string());
    ASSERT_TRUE(file.open());
    // Readable before the first frame.
    EXPECT_EQ(line_of(read_all(path)), "frame 0 screen boot 0");
    file.frame_done(screen_name(Screen::boot));
    EXPECT_EQ(line_of(read_all(path)), "frame 1 screen boot 1");
    file.frame_done(screen_name(Screen::menu));
    file.frame_done(screen_name(Screen::menu));
    // Two calls since the last read: 1 + 2 = 3.
    EXPECT_EQ(line_of(read_all(path)), "frame 3 screen menu 3");
    // 3 + 997 = 1000. The count grows to four digits beside a long screen name, which leaves a
    // long line for the next, shorter one to cover.
    for (int k = 0; k < 997; ++k) file.frame_done(screen_name(Screen::rushgameover));
    EXPECT_EQ(line_of(read_all(path)), "frame 1000 screen rushgameover 1000");
    // A shorter line leaves nothing of the longer one behind it.
    file.frame_done(screen_name(Screen::menu));
    EXPECT_EQ(line_of(read_all(path)), "frame 1001 screen menu 1001");
    EXPECT_EQ(file.frames(), 1001u);
}

TEST(FrameFile, AFileOfAnEarlierRunIsReplacedAndALinkIsNotFollowed) {
    TempDir dir;
    const auto path = dir.path() / "frames";
    {
        // The inner block ends this object before the second one takes the same path, as a
        // finished run would. Its last line stays in the file.
        FrameFile first(path.string());
        for (int k = 0; k < 500; ++k) first.frame_done(screen_name(Screen::game));
    }
    EXPECT_EQ(line_of(read_all(path)), "frame 500 screen game 500");
    FrameFile second(path.string());
    // Opening alone puts the starting line in place of frame 500, with no frame_done needed.
    EXPECT_EQ(line_of(read_all(path)), "frame 0 screen boot 0");

    const auto target = dir.path() / "elsewhere";
    std::ofstream(target) << "kept\n";
    std::filesystem::create_symlink(target, dir.path() / "link");
    FrameFile linked((dir.path() / "link").string());
    EXPECT_FALSE(linked.open());
    // The call is made although the file did not open: it must neither fail nor reach the link's
    // target, whose text is checked next.
    linked.frame_done(screen_name(Screen::menu));
    EXPECT_EQ(read_all(target), "kept\n");
}

TEST(FrameFile, WithoutAFileTheFramesAreStillCountedAndNothingIsWritten) {
    TempDir dir;
    FrameFile none("");
    EXPECT_FALSE(none.open());
    none.frame_done(screen_name(Screen::menu));
    EXPECT_EQ(none.frames(), 1u);
    // The parent folders do not exist. The check on the directory at the end shows that they were
    // not created either, and that the empty name above left nothing there.
    FrameFile unwritable((dir.path() / "no" / "such" / "folder").string());
    EXPECT_FALSE(unwritable.open());
    unwritable.frame_done(screen_name(Screen::menu));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(FrameFile, TheEnvironmentNamesTheFile) {
    TempDir dir;
    const auto path = dir.path() / "from-env";
    ::setenv("QUORVEX_FRAME_FILE", path.c_str(), 1);
    // The name is read during this call. The variable is unset straight after, so that it does not
    // reach later tests, while the object goes on writing to its path.
    FrameFile named = FrameFile::from_environment();
    ::unsetenv("QUORVEX_FRAME_FILE");
    ASSERT_TRUE(named.open());
    named.frame_done(screen_name(Screen::options));
    EXPECT_EQ(line_of(read_all(path)), "frame 1 screen options 1");
    // Moved, the file goes on with the count.
    FrameFile moved(std::move(named));
    EXPECT_FALSE(named.open());  // NOLINT(bugprone-use-after-move): a moved-from file writes nothing
    moved.frame_done(screen_name(Screen::menu));
    EXPECT_EQ(line_of(read_all(path)), "frame 2 screen menu 2");
    // With the variable unset again, the same call gives an object without a file.
    EXPECT_FALSE(FrameFile::from_environment().open());
}

}  // namespace
}  // namespace quorvex::testing
