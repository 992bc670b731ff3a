// The save file: defaults at every read, values that read back as written, and nothing
// lost when a write fails or the file is damaged.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "harness.h"

namespace quorvex::testing {
namespace {

// Binary mode and the string's own length put the bytes down exactly as given, NULs included. An
// existing file is replaced, and the stream closes on return, so the text is there for the next
// reader.
void write_all(const std::filesystem::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary);
    out << s;
}

// The default belongs to each call and not to the key: 96 comes back only because this reader
// passed it.
TEST(SaveFile, MissingFileAndKeysReadAsTheReadersDefault) {
    TempDir dir;
    FileStorage storage(dir.str());
    {
        SaveFile save(storage);
        EXPECT_EQ(save.read("hscore", 0), 0);
        EXPECT_EQ(save.read("sliderdistance", 96), 96);
        EXPECT_EQ(save.read_text("playername", "Anonymous"), "Anonymous");
    }
    // Reading alone creates nothing.
    EXPECT_FALSE(storage.exists(SaveFile::file_name));
}

TEST(SaveFile, ValuesReadBackAsWrittenWholeNumbersStayWhole) {
    TempDir dir;
    FileStorage storage(dir.str());
    {
        SaveFile save(storage);
        save.write("resw", 640);
        // One third has no finite decimal form, so the exact comparison below fails if even the
        // last digit is lost.
        save.write("controlscale", 1.0 / 3.0);
        // The value holds the characters that mark keys and sections, which must come back as
        // plain text.
        save.write_text("playername", "Ace = 1 [x]");
        // A missing key counts as 0 and the second add must see the first, within one opening: 0 +
        // 2 + 3 = 5.
        save.add("bombs", 2);
        save.add("bombs", 3);
    }
    storage.flush();
    SaveFile save(storage);
    EXPECT_EQ(save.read("resw", 0).raw(), 640);
    EXPECT_EQ(save.read("controlscale", 0).raw(), 1.0 / 3.0);
    EXPECT_EQ(save.read_text("playername", ""), "Ace = 1 [x]");
    EXPECT_EQ(save.read("bombs", 0), 5);
    const std::string text = read_all(dir.path() / "savedata.ini");
    // Searching backwards from position 0 can match only at the start, so the section header must
    // open the file.
    EXPECT_EQ(text.rfind("[Quorvex]", 0), 0u) << text;
    EXPECT_NE(text.find("resw = 640\n"), std::string::npos) << text;
}

TEST(SaveFile, ValueThatIsNotANumberReadsAsTheDefaultAndTheFileIsKept) {
    TempDir dir;
    FileStorage storage(dir.str());
    // Written after the storage is made, so the storage must not settle the contents before the
    // first opening. The keys have no spaces around the equals sign, unlike those the game writes.
    write_all(dir.path() / "savedata.ini", "[Quorvex]\nhscore=lots\nnormplays=12\n");
    {
        SaveFile save(storage);
        EXPECT_EQ(save.read("hscore", 0), 0);
        EXPECT_EQ(save.read("normplays", 0), 12);
        save.write("normplays", 13);
    }
    // With no flush in between, this opening must see the 13 through the storage, and the text
    // beside it unchanged.
    SaveFile save(storage);
    EXPECT_EQ(save.read("normplays", 0), 13);
    EXPECT_EQ(save.read_text("hscore", ""), "lots");
}

TEST(SaveFile, FailedReplaceLeavesTheOldFileWholeAndKeepsTheWrites) {
    TempDir dir;
    FileStorage storage(dir.str());
    {
        SaveFile save(storage);
        save.write("hscore", 500);
    }
    ASSERT_TRUE(storage.flush());
    const std::string before = read_all(dir.path() / "savedata.ini");
    for (auto fault : {FileStorage::Step::write, FileStorage::Step::fsync, FileStorage::Step::rename}) {
        storage.inject = [fault](FileStorage::Step s) { return s == fault ? EIO : 0; };
        {
            SaveFile save(storage);
            save.write("hscore", 900);
        }
        EXPECT_FALSE(storage.flush());
        EXPECT_EQ(read_all(dir.path() / "savedata.ini"), before);
        EXPECT_EQ(temp_files_of(dir.path(), "savedata.ini"), 0);
        // The game goes on with what it wrote, and the next flush tries again.
        SaveFile save(storage);
        EXPECT_EQ(save.read("hscore", 0), 900);
    }
    storage.inject = nullptr;
    EXPECT_TRUE(storage.flush());
    FileStorage fresh(dir.str());
    SaveFile save(fresh);
    EXPECT_EQ(save.read("hscore", 0), 900);
}

TEST(SaveFile, EveryWriteOfAFrameReachesTheDiskAtItsEnd) {
    Harness h;
    h.boot();
    // Many handlers of one frame each open, add and close, as a chain blast's kills do.
    for (int i = 0; i < 20; ++i) {
        SaveFile save(h.storage);
        save.add("enemieskilled", 1);
    }
    // Each opening must start from the total the one before it left; a lost add would give less
    // than 20.
    EXPECT_EQ(h.saved("enemieskilled"), 20);  // a later reader in the frame sees them
    h.step();
    EXPECT_NE(read_all(h.dir.path() / "savedata.ini").find("enemieskilled = 20"), std::string::npos);
}

TEST(SaveFile, UnreadableFileIsMovedAsideBeforeTheFirstWrite) {
    TempDir dir;
    FileStorage storage(dir.str());
    // The length is given because the text has a NUL inside: 2 + 7 + 1 + 8 = 18 bytes, where a
    // plain literal would stop after 9.
    const std::string junk("\x01\x02garbage\0with nul", 18);
    write_all(dir.path() / "savedata.ini", junk);
    {
        SaveFile save(storage);
        EXPECT_EQ(save.read("hscore", 0), 0);
    }
    EXPECT_EQ(read_all(dir.path() / "savedata.ini"), junk);  // a read changes nothing
    {
        SaveFile save(storage);
        save.write("musicmute", 1);
    }
    storage.flush();
    EXPECT_EQ(read_all(dir.path() / "savedata.ini.bad"), junk);
    SaveFile save(storage);
    EXPECT_EQ(save.read("musicmute", 0), 1);
}

TEST(Boot, LoadsThreeSettingsAndAlwaysStartsWithStickSteering) {
    Harness h;
    // Boot must override this 0 with 1, while the 1.25 below lies within the slider's range and is
    // taken as stored.
    h.save("tilt", 0);
    h.save("controlscale", 1.25);
    h.boot();
    EXPECT_EQ(h.world.screen(), Screen::menu);
    EXPECT_EQ(h.world.app.tilt, 1);
    EXPECT_EQ(h.world.app.controlscale, 1.25);
    EXPECT_EQ(h.world.app.sliderdistance, 96);
    EXPECT_EQ(h.world.app.playername, "Anonymous");
    EXPECT_EQ(h.world.app.replaying, 0);
}

TEST(Boot, PhoneBuildsKeepTheScreenAwake) {
    // The first pair names its type so that the braced ones after it can take the same.
    for (auto [kind, awake] : {std::pair{PlatformKind::android, true}, {PlatformKind::ios, true},
                               {PlatformKind::linux, false}, {PlatformKind::storeapp, false}}) {
        Harness h(kind);
        h.boot();
        EXPECT_EQ(h.system.awake, awake) << platform_name(kind);
    }
}

// Whatever the game writes, it finds again at the next start: every key it writes is one
// the save keeps.
TEST(SaveFileKeys, EveryKeyTheGameWritesIsOneTheSaveKeeps) {
    Harness h;
    h.boot();
    for (const Screen s : {Screen::game, Screen::rushgame, Screen::pacifism, Screen::options, Screen::menu}) {
        h.enter(s);
        h.step(40);
    }
    h.storage.drain();
    std::istringstream text(read_all(h.dir.path() / "savedata.ini"));
    int keys = 0;
    for (std::string line; std::getline(text, line);) {
        if (line.empty() || line.front() == '[') continue;
        const std::string key = line.substr(0, line.find(" = "));
        ++keys;
        EXPECT_NE(std::find(save_keys.begin(), save_keys.end(), key), save_keys.end()) << key;
    }
    // At least each mode's play count, the pad scale and its knob, the play time.
    EXPECT_GE(keys, 6);
}

}  // namespace
}  // namespace quorvex::testing
