// What a player, a crash or another copy of the game can leave in the save folder beside
// the save: things at the name earlier versions gave a replace's temporary file, the
// leftovers of a copy that ended mid-save. The save still lands, and only leftovers of our
// own that no copy of the game holds any more are removed.
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "harness.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;

void write_all(const fs::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary);
    out << s;
}

// Saves as the game does, its writer thread doing the writing, and waits for it as the
// game does before it ends.
bool save_in_background(FileStorage& storage, std::string_view key, Num value) {
    storage.write_in_background();
    {
        SaveFile save(storage);
        save.write(key, value);
    }
    storage.drain();
    return storage.failing().empty();
}

TEST(SaveFolder, WhateverStandsAtTheOldTemporaryNameTheSaveLandsAndItIsLeftAlone) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& at, const fs::path& elsewhere);
        bool (*still_there)(const fs::path& at, const fs::path& elsewhere);
    };
    const Case cases[] = {
        {"a directory", [](const fs::path& at, const fs::path&) { fs::create_directory(at); },
         [](const fs::path& at, const fs::path&) { return fs::is_directory(fs::symlink_status(at)); }},
        {"a link to a file elsewhere",
         [](const fs::path& at, const fs::path& elsewhere) {
             write_all(elsewhere, "the player's own");
             fs::create_symlink(elsewhere, at);
         },
         [](const fs::path& at, const fs::path& elsewhere) {
             return fs::is_symlink(at) && read_all(elsewhere) == "the player's own";
         }},
        {"a link to nowhere", [](const fs::path& at, const fs::path& elsewhere) { fs::create_symlink(elsewhere, at); },
         [](const fs::path& at, const fs::path& elsewhere) { return fs::is_symlink(at) && !fs::exists(elsewhere); }},
        // Nobody reads the pipe: an open of it for writing waits for ever.
        {"a named pipe", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); },
         [](const fs::path& at, const fs::path&) { return fs::is_fifo(fs::symlink_status(at)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir, other;
        const fs::path at = dir.path() / "savedata.ini.tmp";
        const fs::path elsewhere = other.path() / "mine.txt";
        c.make(at, elsewhere);
        {
            FileStorage storage(dir.str());
            EXPECT_TRUE(save_in_background(storage, "hscore", 7));
        }
        FileStorage fresh(dir.str());
        SaveFile save(fresh);
        EXPECT_EQ(save.read("hscore", 0), 7);
        EXPECT_TRUE(c.still_there(at, elsewhere));
    }
}

// A time of the injected clock, and a file's change time that many minutes before it.
constexpr std::int64_t now_seconds = 1798761600;  // some day in 2027

void age(const fs::path& p, int minutes) {
    const timespec then{now_seconds - std::int64_t{minutes} * 60, 0};
    const timespec times[2] = {then, then};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
}

TEST(SaveFolder, LeftoversOfOurOwnGoOnlyWhenOlderThanTenMinutesAndHeldByNoCopyOfTheGame) {
    TempDir dir;
    struct Leftover {
        const char* name;
        enum Kind { file, pipe, folder } kind;
        int minutes;
        bool held;
        bool removed;
    };
    const Leftover leftovers[] = {
        {"savedata.ini.tmp-ab12cd34ef56", Leftover::file, 11, false, true},
        {"savedata.ini.tmp", Leftover::file, 11, false, true},  // of an earlier version
        {"savedata.ini.tmp-young", Leftover::file, 9, false, false},
        {"savedata.ini.tmp-writing", Leftover::file, 60, true, false},
        {"savedata.ini.tmp-pipe", Leftover::pipe, 60, false, false},
        {"savedata.ini.tmp-folder", Leftover::folder, 60, false, false},
        {"savedata.ini.tmpx", Leftover::file, 60, false, false},
        {"savedata.ini.tmp-not.ours", Leftover::file, 60, false, false},
        {"endreplay.txt.tmp-ab12cd34ef56", Leftover::file, 60, false, false},  // not the save's
        {"savedata.ini.bad", Leftover::file, 60, false, false},
    };
    std::vector<int> locks;
    for (const Leftover& l : leftovers) {
        const fs::path p = dir.path() / l.name;
        if (l.kind == Leftover::file) write_all(p, "[Quorvex]\nhscore = 1\n");
        if (l.kind == Leftover::pipe) {
            ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
        }
        if (l.kind == Leftover::folder) fs::create_directory(p);
        age(p, l.minutes);
        if (l.held) {
            // Another copy of the game in the middle of its replace.
            const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
            locks.push_back(fd);
        }
    }
    {
        FileStorage storage(dir.str());
        storage.clock = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(now_seconds)); };
        EXPECT_TRUE(save_in_background(storage, "hscore", 2));
    }
    for (const Leftover& l : leftovers) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(fs::exists(fs::symlink_status(dir.path() / l.name)), !l.removed);
    }
    for (const int fd : locks) ::close(fd);
    FileStorage fresh(dir.str());
    SaveFile save(fresh);
    EXPECT_EQ(save.read("hscore", 0), 2);
}

TEST(SaveFolder, EveryReplaceMakesATemporaryFileOfItsOwnNameAndLeavesNone) {
    TempDir dir;
    std::vector<std::string> seen;
    FileStorage storage(dir.str());
    // At each replace's rename, the temporary file it made stands beside the save.
    storage.inject = [&](FileStorage::Step s) {
        if (s == FileStorage::Step::rename)
            for (const auto& e : fs::directory_iterator(dir.path()))
                if (const std::string n = e.path().filename().string(); n.rfind("savedata.ini.tmp-", 0) == 0) seen.push_back(n);
        return 0;
    };
    for (int i = 1; i <= 5; ++i) {
        {
            SaveFile save(storage);
            save.write("hscore", i);
        }
        ASSERT_TRUE(storage.flush());
    }
    ASSERT_EQ(seen.size(), 5u);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(temp_files_of(dir.path(), "savedata.ini"), 0);
}

}  // namespace
}  // namespace quorvex::testing
