// The save written beside the frames: a frame hands the text over and goes on, however slow
// the disk; the newest text of a file is the one that lands; nothing handed is lost at the
// end; a disk that fails is still told about.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "harness.h"

namespace quorvex::testing {
namespace {

namespace fs = std::filesystem;

// A disk that hangs at one step of a replace (its sync, unless told) until the test lets it
// go, counting the replaces it is asked for.
class SlowDisk {
public:
    explicit SlowDisk(FileStorage::Step hang_at = FileStorage::Step::fsync) : hang_at_(hang_at) {}
    // What the storage calls at each step of a replace (on the writer thread).
    int step(FileStorage::Step s) {
        std::unique_lock lock(mutex_);
        if (s == FileStorage::Step::open) ++replaces_;
        if (s == hang_at_ && shut_) {
            stuck_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return !shut_; });
            stuck_ = false;
        }
        return 0;
    }
    void attach(FileStorage& storage) {
        storage.inject = [this](FileStorage::Step s) { return step(s); };
    }
    // Returns once a replace hangs in its sync.
    void wait_until_stuck() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stuck_; });
    }
    void let_go() {
        {
            const std::lock_guard lock(mutex_);
            shut_ = false;
        }
        changed_.notify_all();
    }
    int replaces() {
        const std::lock_guard lock(mutex_);
        return replaces_;
    }

private:
    const FileStorage::Step hang_at_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool shut_ = true;
    bool stuck_ = false;
    int replaces_ = 0;
};

// The game as it runs: its storage writes on a thread of its own, on a disk that hangs.
class BackgroundSave : public ::testing::Test {
protected:
    BackgroundSave() {
        disk.attach(h.storage);
        h.storage.write_in_background();
        h.boot();
    }
    // The disk goes on before the storage, which waits for it, is taken down.
    ~BackgroundSave() override { disk.let_go(); }

    fs::path file() const { return h.dir.path() / "savedata.ini"; }
    // One frame whose handlers count a kill, as a blast's contact does.
    void frame_with_a_kill() {
        {
            SaveFile save(h.storage);
            save.add("enemieskilled", 1);
        }
        h.step();
    }

    SlowDisk disk;  // declared first: the storage's writer thread calls it to the end
    Harness h;
};

TEST_F(BackgroundSave, FramesGoOnWhileTheDiskHangsAndReadTheNewestText) {
    frame_with_a_kill();
    disk.wait_until_stuck();
    const std::string on_disk = read_all(file());
    // Were a frame to wait for the sync, the test would hang here.
    for (int i = 0; i < 59; ++i) frame_with_a_kill();
    EXPECT_EQ(h.saved("enemieskilled"), 60);
    EXPECT_EQ(read_all(file()), on_disk);
    EXPECT_FALSE(h.storage.failing().count("savedata.ini"));
}

TEST_F(BackgroundSave, OfABurstOnlyTheNewestTextIsWrittenAfterTheOneUnderWay) {
    frame_with_a_kill();
    disk.wait_until_stuck();
    const int before = disk.replaces();
    for (int i = 0; i < 40; ++i) frame_with_a_kill();
    disk.let_go();
    h.storage.drain();
    // The replace that hung, and then the newest of the forty texts handed meanwhile.
    EXPECT_EQ(disk.replaces(), before + 1);
    EXPECT_NE(read_all(file()).find("enemieskilled = 41\n"), std::string::npos) << read_all(file());
    FileStorage fresh(h.dir.str());
    SaveFile save(fresh);
    EXPECT_EQ(save.read("enemieskilled", 0), 41);
}

TEST(BackgroundSaveExit, TheEndOfTheGameWaitsForEveryTextHanded) {
    TempDir dir;
    SlowDisk disk;
    {
        FileStorage storage(dir.str());
        disk.attach(storage);
        storage.write_in_background();
        {
            SaveFile save(storage);
            save.write("hscore", 1);
        }
        storage.flush();
        disk.wait_until_stuck();
        {
            SaveFile save(storage);
            save.write("hscore", 2);
            save.write_text("playername", "AcePilot20");
        }
        storage.flush();
        // Written, not yet synced, when the game ends: the newest text must still follow.
        disk.let_go();
    }
    FileStorage fresh(dir.str());
    SaveFile save(fresh);
    EXPECT_EQ(save.read("hscore", 0), 2);
    EXPECT_EQ(save.read_text("playername", ""), "AcePilot20");
    EXPECT_FALSE(fs::exists(dir.path() / "savedata.ini.tmp"));
}

TEST(BackgroundSaveCopy, ACopyGoesOnBesideTheFramesAndReadsItsSourceBeforeTheNextRunWritesIt) {
    TempDir dir;
    SlowDisk disk(FileStorage::Step::open);  // the copy's source is open and not yet read
    FileStorage storage(dir.str());
    const auto record = [&](int frames) {
        auto w = storage.open_write("endreplay.txt");
        ASSERT_TRUE(w);
        for (int i = 0; i < frames; ++i) w->write_number_line(i);
        w->close();
    };
    record(3000);
    const std::string best = read_all(dir.path() / "endreplay.txt");
    disk.attach(storage);
    storage.write_in_background();
    // A new best at game over: the frame hands the copy over while the disk hangs.
    EXPECT_TRUE(storage.copy("endreplay.txt", "endhsreplay.txt"));
    disk.wait_until_stuck();
    EXPECT_FALSE(fs::exists(dir.path() / "endhsreplay.txt"));
    // The next run's recording waits for the copy rather than cut its source short.
    std::thread disk_recovers([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        disk.let_go();
    });
    record(10);
    disk_recovers.join();
    storage.drain();
    EXPECT_EQ(read_all(dir.path() / "endhsreplay.txt"), best);
    EXPECT_NE(read_all(dir.path() / "endreplay.txt"), best);
}

TEST(BackgroundSaveFailure, AFailingDiskIsToldRetriedAndToldAgainWhenItRecovers) {
    TempDir dir;
    ::testing::internal::CaptureStderr();
    {
        FileStorage storage(dir.str());
        storage.inject = [](FileStorage::Step s) { return s == FileStorage::Step::fsync ? EIO : 0; };
        storage.write_in_background();
        for (int i = 1; i <= 3; ++i) {
            {
                SaveFile save(storage);
                save.write("hscore", 300 * i);
            }
            storage.drain();
        }
        EXPECT_EQ(storage.failing().count("savedata.ini"), 1u);
        EXPECT_FALSE(storage.flush());
        storage.drain();
        EXPECT_FALSE(fs::exists(dir.path() / "savedata.ini"));
        {
            SaveFile save(storage);  // the game plays on with what it wrote
            EXPECT_EQ(save.read("hscore", 0), 900);
        }
        // The writer is idle after a drain: the disk can be mended, and the failed text is
        // handed again.
        storage.inject = nullptr;
        storage.drain();
        EXPECT_TRUE(storage.failing().empty());
        EXPECT_NE(read_all(dir.path() / "savedata.ini").find("hscore = 900"), std::string::npos);

        storage.inject = [](FileStorage::Step s) { return s == FileStorage::Step::rename ? EPERM : 0; };
        {
            SaveFile save(storage);
            save.write("hscore", 1000);
        }
        storage.flush();
    }  // the game ends with the last value unwritten
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 4) << said;
    const auto first = said.find("cannot write savedata.ini (fsync");
    const auto again = said.find("savedata.ini is saved again");
    const auto second = said.find("cannot write savedata.ini (rename");
    const auto lost = said.find("savedata.ini could not be written");
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_LT(first, again);
    EXPECT_LT(again, second);
    EXPECT_LT(second, lost);
    EXPECT_NE(lost, std::string::npos) << said;
    EXPECT_NE(read_all(dir.path() / "savedata.ini").find("hscore = 900"), std::string::npos);
}

}  // namespace
}  // namespace quorvex::testing
