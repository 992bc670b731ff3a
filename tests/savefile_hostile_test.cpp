// Save files a player, a crash or another program can leave behind: special files, files
// that are not ours, earlier bad files, symlinks, read-only files, a save directory that
// goes away. The game keeps playing, keeps what it cannot read and says so on stderr.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "frontend/options.h"
#include "records/playtime.h"
#include "harness.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;

void write_all(const fs::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary);
    out << s;
}

// One opening that writes a key, then the end of the frame.
bool save_one(FileStorage& storage, std::string_view key, Num value) {
    {
        SaveFile save(storage);
        save.write(key, value);
    }
    return storage.flush();
}

class HostileSave : public ::testing::Test {
protected:
    void SetUp() override { ::testing::internal::CaptureStderr(); }
    // What the storage said on stderr so far (capturing ends with the first look).
    std::string said() {
        if (!captured_) {
            said_ = ::testing::internal::GetCapturedStderr();
            captured_ = true;
        }
        return said_;
    }
    void TearDown() override { (void)said(); }

    TempDir dir;
    fs::path file = dir.path() / "savedata.ini";

private:
    bool captured_ = false;
    std::string said_;
};

TEST_F(HostileSave, ASpecialFileInPlaceOfTheSaveReadsAsDefaultsWithoutBlocking) {
    struct Case {
        const char* what;
        void (*make)(const fs::path&);
    };
    const Case cases[] = {
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
        {"directory", [](const fs::path& p) { fs::create_directory(p); }},
        {"larger than 1 MB",
         [](const fs::path& p) { write_all(p, "[Quorvex]\nhscore = 5\n" + std::string(2 << 20, '#')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        c.make(file);
        FileStorage storage(dir.str());
        {
            SaveFile save(storage);  // a FIFO would hang here, /dev/zero exhaust memory
            EXPECT_EQ(save.read("hscore", 0), 0);
            EXPECT_EQ(save.read_text("playername", "Anonymous"), "Anonymous");
        }
        // The first save sets the special file aside and starts a plain one.
        EXPECT_TRUE(save_one(storage, "hscore", 7));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
        EXPECT_TRUE(fs::exists(fs::symlink_status(dir.path() / "savedata.ini.bad")));
        FileStorage fresh(dir.str());
        SaveFile save(fresh);
        EXPECT_EQ(save.read("hscore", 0), 7);
    }
    EXPECT_NE(said().find("cannot read savedata.ini"), std::string::npos) << said();
}

// The read bound, to the byte: a save of a comment line padded to the size.
TEST_F(HostileSave, TheReadBoundIsOneMegabyteToTheByte) {
    struct Case {
        std::size_t size;
        bool read;
    };
    const Case cases[] = {
        {FileStorage::max_file_size - 1, true},
        {FileStorage::max_file_size, true},
        {FileStorage::max_file_size + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string head = "[Quorvex]\nhscore = 5\n;";
        write_all(file, head + std::string(c.size - head.size() - 1, '#') + "\n");
        ASSERT_EQ(fs::file_size(file), c.size);
        FileStorage storage(dir.str());
        SaveFile save(storage);
        EXPECT_EQ(save.read("hscore", 0), c.read ? 5 : 0);
    }
    const std::string text = said();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("cannot read savedata.ini (too large)"), std::string::npos) << text;
}

// A save of a megabyte, the bound less a few bytes, of what the game does not know: its
// own keys come back at the next start, from a file within the bound.
TEST_F(HostileSave, ASaveTheGameReadsIsWrittenBackAsOneItReadsWithEveryKeyOfItsOwn) {
    struct Case {
        const char* what;
        std::string (*filler)(int i);
    };
    const Case cases[] = {
        {"keys of no use", [](int i) { return "k" + std::to_string(1000000 + i) + "=1\n"; }},
        {"other sections", [](int i) { return "[s" + std::to_string(1000000 + i) + "]\nk=1\n"; }},
        {"comments", [](int i) { return ";" + std::to_string(1000000 + i) + "\n"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        std::string text = "[Quorvex]\nhscore=1230\nplayername=AcePilot20\n";
        for (int i = 0;; ++i) {
            const std::string more = c.filler(i);
            if (text.size() + more.size() > FileStorage::max_file_size - 8000) break;
            text += more;
        }
        text += "[Quorvex]\nrushhs=77\n";
        write_all(file, text);
        {
            FileStorage storage(dir.str());
            ASSERT_TRUE(save_one(storage, "enemieskilled", 1));
        }
        EXPECT_LE(fs::file_size(file), FileStorage::max_file_size);
        FileStorage fresh(dir.str());
        SaveFile save(fresh);
        EXPECT_EQ(save.read("hscore", 0), 1230);
        EXPECT_EQ(save.read("rushhs", 0), 77);
        EXPECT_EQ(save.read("enemieskilled", 0), 1);
        EXPECT_EQ(save.read_text("playername", ""), "AcePilot20");
        EXPECT_FALSE(fs::exists(dir.path() / "savedata.ini.bad"));
    }
    EXPECT_EQ(said(), "");
}

TEST(SaveFileKeys, EveryKeyOfTheGameIsKeptAsItWasAndNothingElse) {
    TempDir dir;
    std::string text = "; the player's note\n[Quorvex]\n";
    for (std::size_t i = 0; i < save_keys.size(); ++i) {
        // One of them as a hand would write it: the reader takes keys in any case.
        const std::string key = save_keys[i] == "hscore" ? "HScore" : std::string(save_keys[i]);
        text += key + (i % 2 ? " = " : "=") + (save_keys[i] == "playername" ? "\" Ace \"" : std::to_string(i + 1)) + "\n";
        if (i == 3) text += "strayvalue = 9\n[Other]\nbombs = 1000\n[Quorvex]\n";
    }
    std::ofstream(dir.path() / "savedata.ini", std::ios::binary) << text;
    {
        FileStorage storage(dir.str());
        {
            SaveFile save(storage);
            save.write("musicmute", 0);
        }
        ASSERT_TRUE(storage.flush());
    }
    const std::string now = read_all(dir.path() / "savedata.ini");
    for (const char* gone : {"strayvalue", "[Other]", "1000", "note", "HScore"})
        EXPECT_EQ(now.find(gone), std::string::npos) << gone << " in\n" << now;
    FileStorage fresh(dir.str());
    SaveFile save(fresh);
    for (std::size_t i = 0; i < save_keys.size(); ++i) {
        SCOPED_TRACE(save_keys[i]);
        if (save_keys[i] == "playername") {
            EXPECT_EQ(save.read_text("playername", ""), " Ace ");
        } else {
            EXPECT_EQ(save.read(save_keys[i], -1), save_keys[i] == "musicmute" ? Num(0) : Num(double(i + 1)));
        }
    }
}

// A save within the bound whose own values would pass it once written (a name of most of a
// megabyte, put there by hand): the game does not write what it could not read back.
TEST_F(HostileSave, ASaveThatWouldPassTheBoundIsNotWrittenAndTheFileKeepsItsRecords) {
    const std::string head = "[Quorvex]\nhscore=1230\nplayername=";
    const std::string name(FileStorage::max_file_size - head.size() - 1, 'n');
    const std::string text = head + name + "\n";
    write_all(file, text);
    {
        FileStorage storage(dir.str());
        EXPECT_FALSE(save_one(storage, "enemieskilled", 1));
        SaveFile save(storage);  // the game plays on with what it wrote
        EXPECT_EQ(save.read("enemieskilled", 0), 1);
    }
    EXPECT_TRUE(read_all(file) == text);
    FileStorage fresh(dir.str());
    SaveFile save(fresh);
    EXPECT_EQ(save.read("hscore", 0), 1230);
    EXPECT_EQ(save.read_text("playername", "").size(), name.size());
    EXPECT_NE(said().find("cannot write savedata.ini (it would be larger than"), std::string::npos) << said();
}

TEST_F(HostileSave, TheUnreadableNoticeIsOneLineOncePerFile) {
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    FileStorage storage(dir.str());
    for (int i = 0; i < 5; ++i) {
        SaveFile save(storage);
        (void)save.read("hscore", 0);
    }
    const std::string text = said();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("not a regular file"), std::string::npos) << text;
}

TEST_F(HostileSave, TextWithoutTheGameSectionIsSetAsideNotAppendedTo) {
    for (const std::string junk : {"hscore = 900\nnormplays = 4\n", "[Other]\nhscore = 900\n"}) {
        SCOPED_TRACE(junk);
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        write_all(file, junk);
        FileStorage storage(dir.str());
        {
            SaveFile save(storage);
            EXPECT_EQ(save.read("hscore", 0), 0);
        }
        EXPECT_TRUE(save_one(storage, "musicmute", 1));
        EXPECT_EQ(read_all(dir.path() / "savedata.ini.bad"), junk);
        const std::string now = read_all(file);
        EXPECT_EQ(now.find("hscore"), std::string::npos) << now;
        EXPECT_EQ(now.rfind("[Quorvex]", 0), 0u) << now;
    }
}

TEST_F(HostileSave, AnEmptyFileIsAnEmptySaveNotABadOne) {
    write_all(file, "\n \n");
    FileStorage storage(dir.str());
    EXPECT_TRUE(save_one(storage, "hscore", 3));
    EXPECT_FALSE(fs::exists(dir.path() / "savedata.ini.bad"));
    EXPECT_EQ(said(), "");
}

TEST_F(HostileSave, EachBadFileKeepsItsOwnName) {
    // A directory already holds the first name: it is passed over, not filled.
    fs::create_directory(dir.path() / "savedata.ini.bad");
    for (int i = 0; i < 3; ++i) {
        write_all(file, std::string("garbage ") + char('a' + i));
        FileStorage storage(dir.str());
        EXPECT_TRUE(save_one(storage, "hscore", i));
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "savedata.ini.bad"));
    EXPECT_TRUE(fs::is_empty(dir.path() / "savedata.ini.bad"));
    EXPECT_EQ(read_all(dir.path() / "savedata.ini.bad.1"), "garbage a");
    EXPECT_EQ(read_all(dir.path() / "savedata.ini.bad.2"), "garbage b");
    EXPECT_EQ(read_all(dir.path() / "savedata.ini.bad.3"), "garbage c");
}

TEST_F(HostileSave, SavingKeepsTheFilesMode) {
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0664)}) {
        write_all(file, "[Quorvex]\nhscore = 1\n");
        fs::permissions(file, mode);
        FileStorage storage(dir.str());
        EXPECT_TRUE(save_one(storage, "hscore", 2));
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::mask, mode);
    }
}

TEST_F(HostileSave, AReadOnlySaveIsLeftAsThePlayerMadeIt) {
    write_all(file, "[Quorvex]\nhscore = 1\n");
    fs::permissions(file, fs::perms(0444));
    {
        FileStorage storage(dir.str());
        EXPECT_FALSE(save_one(storage, "hscore", 2));
        SaveFile save(storage);  // the game plays on with what it wrote
        EXPECT_EQ(save.read("hscore", 0), 2);
    }
    EXPECT_EQ(read_all(file), "[Quorvex]\nhscore = 1\n");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::mask, fs::perms(0444));
    EXPECT_NE(said().find("cannot write savedata.ini"), std::string::npos) << said();
}

TEST_F(HostileSave, ASymlinkedSaveStaysALinkAndItsTargetIsWritten) {
    const fs::path elsewhere = dir.path() / "synced";
    fs::create_directories(elsewhere);
    const fs::path target = elsewhere / "quorvex-save.ini";
    write_all(target, "[Quorvex]\nhscore = 1\n");
    fs::create_symlink("synced/quorvex-save.ini", file);  // relative, as ln -s makes it
    FileStorage storage(dir.str());
    EXPECT_TRUE(save_one(storage, "hscore", 42));
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_NE(read_all(target).find("hscore = 42"), std::string::npos) << read_all(target);
    EXPECT_EQ(temp_files_of(dir.path(), "savedata.ini"), 0);
}

TEST_F(HostileSave, SavesFailingForASessionAreToldOnceAndOnRecoveryAndAtExit) {
    // A full disk makes no new file: every replace fails until it has room again.
    bool full = true;
    {
        FileStorage storage(dir.str());
        storage.inject = [&](FileStorage::Step s) { return full && s == FileStorage::Step::open ? ENOSPC : 0; };
        for (int i = 0; i < 10; ++i) EXPECT_FALSE(save_one(storage, "hscore", i));
        EXPECT_EQ(storage.failing().count("savedata.ini"), 1u);
        full = false;
        EXPECT_TRUE(save_one(storage, "hscore", 10));
        EXPECT_TRUE(storage.failing().empty());
        full = true;
        EXPECT_FALSE(save_one(storage, "hscore", 11));
    }  // the game ends with the last value unwritten
    const std::string text = said();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
    const auto first = text.find("cannot write savedata.ini");
    const auto again = text.find("savedata.ini is saved again");
    const auto second = text.find("cannot write savedata.ini", first + 1);
    const auto lost = text.find("savedata.ini could not be written");
    EXPECT_LT(first, again);
    EXPECT_LT(again, second);
    EXPECT_LT(second, lost);
    EXPECT_NE(lost, std::string::npos) << text;
    EXPECT_NE(read_all(file).find("hscore = 10"), std::string::npos);
}

TEST_F(HostileSave, ASaveDirectoryRemovedDuringPlayIsMadeAgain) {
    FileStorage storage(dir.str());
    EXPECT_TRUE(save_one(storage, "hscore", 1));
    fs::remove_all(dir.path());
    EXPECT_TRUE(save_one(storage, "hscore", 2));
    EXPECT_NE(read_all(file).find("hscore = 2"), std::string::npos);
    EXPECT_EQ(said(), "");
}

TEST_F(HostileSave, ThePlayersOwnFileIsNeverStagedOverByAFileThatCannotBeKept) {
    // When the unreadable file cannot be moved aside, it is not written over either.
    write_all(file, "not a save at all");
    FileStorage storage(dir.str());
    for (int i = 1000; i-- > 0;) write_all(dir.path() / (i ? "savedata.ini.bad." + std::to_string(i) : "savedata.ini.bad"), "x");
    (void)save_one(storage, "hscore", 5);
    EXPECT_EQ(read_all(file), "not a save at all");
    EXPECT_EQ(storage.failing().count("savedata.ini"), 1u);
    EXPECT_NE(said().find("cannot be set aside"), std::string::npos) << said();
}

TEST_F(HostileSave, CopiesReadOnlyRegularFilesButNoSizeBoundOfASave) {
    // A replay of a long run is megabytes: the save's bound is not the copy's.
    std::string replay;
    for (int i = 0; i < 400000; ++i) replay += std::to_string(i % 1000) + "\n";
    ASSERT_GT(replay.size(), FileStorage::max_file_size);
    write_all(dir.path() / "last.txt", replay);
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.txt").c_str(), 0644), 0);
    FileStorage storage(dir.str());
    EXPECT_TRUE(storage.copy("last.txt", "best.txt"));
    EXPECT_EQ(read_all(dir.path() / "best.txt"), replay);
    EXPECT_FALSE(storage.copy("pipe.txt", "best.txt"));  // would block for ever
    EXPECT_EQ(read_all(dir.path() / "best.txt"), replay);
    EXPECT_EQ(storage.open_read("pipe.txt"), nullptr);
    EXPECT_EQ(storage.open_write("pipe.txt"), nullptr);  // nobody reads the pipe: would block
}

// The slider stores only values between its ends; others come from a damaged or edited file.
TEST(SaveFileValues, PadScaleBeyondTheSlidersEndsIsBroughtToThemAtBoot) {
    struct Case {
        const char* stored;
        double scale, knob;
    };
    const Case cases[] = {
        {"controlscale = 1000\nsliderdistance = 1e9\n", 1.5, 192},
        {"controlscale = 1e308\nsliderdistance = -1e308\n", 1.5, 0},
        {"controlscale = -3\nsliderdistance = 500\n", 0.5, 192},
        {"controlscale = 0.75\nsliderdistance = 48\n", 0.75, 48},
        {"controlscale = nan\nsliderdistance = inf\n", 1, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Harness h;
        write_all(h.dir.path() / "savedata.ini", std::string("[Quorvex]\n") + c.stored);
        h.boot();
        EXPECT_EQ(h.world.app.controlscale, c.scale);
        EXPECT_EQ(h.world.app.sliderdistance, c.knob);
        h.enter(Screen::options);
        h.step(2);
        const auto& pad = h.only<optionsbackpad>();
        EXPECT_LE(pad.image_xscale, 1.5);
        EXPECT_GE(pad.image_xscale, 0.5);
    }
}

// The options screen closes the file every frame; a close that changes nothing writes nothing.
TEST(SaveFileWrites, AnIdleOptionsScreenDoesNotReplaceTheFile) {
    Harness h;
    h.boot();
    h.enter(Screen::options);
    // The play-time counter saves every 31st frame on its own; only the slider is watched.
    h.world.each<playtimecounter>([](Instance& i) { i.destroy(); });
    h.step(3);
    const fs::path file = h.dir.path() / "savedata.ini";
    ASSERT_TRUE(fs::exists(file));
    // A replace makes a new file: another inode or another modification time.
    const auto identity = [&] {
        struct stat st {};
        ::stat(file.c_str(), &st);
        return std::tuple(st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    };
    const auto before = identity();
    int writes = 0;
    h.storage.inject = [&](FileStorage::Step s) {
        writes += s == FileStorage::Step::open;
        return 0;
    };
    h.step(60);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(identity(), before);
    // A change still reaches the disk at the end of its frame.
    h.world.app.sliderdistance = 0;
    if (auto* slider = h.world.first<optionsslider>()) slider->knob = 0;
    h.step();
    EXPECT_EQ(writes, 1);
    EXPECT_NE(read_all(file).find("sliderdistance = 0"), std::string::npos) << read_all(file);
}

}  // namespace
}  // namespace quorvex::testing
