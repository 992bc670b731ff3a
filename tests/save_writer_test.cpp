// The save written beside the frames: a frame hands the text over and goes on, however slow
// the disk; the newest text of a file is the one that lands; nothing handed is lost at the
// end; a disk that fails is still told about.
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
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
    EXPECT_EQ(temp_files_of(dir.path(), "savedata.ini"), 0);
}

// Two copies of the game on one save folder: one is in the middle of its replace (its
// disk hangs in the sync, and has for an hour) when the other saves. Neither takes or
// removes the other's temporary file.
TEST(BackgroundSaveTwoCopies, NeitherRemovesNorTakesTheOthersTemporaryFile) {
    TempDir dir;
    SlowDisk disk;
    FileStorage first(dir.str());
    disk.attach(first);
    first.write_in_background();
    {
        SaveFile save(first);
        save.write("hscore", 100);
    }
    first.flush();
    disk.wait_until_stuck();
    ASSERT_EQ(temp_files_of(dir.path(), "savedata.ini"), 1);
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("savedata.ini.tmp", 0) == 0)
            fs::last_write_time(e.path(), fs::last_write_time(e.path()) - std::chrono::hours(1));
    {
        FileStorage second(dir.str());
        {
            SaveFile save(second);
            save.write("rushhs", 200);
        }
        EXPECT_TRUE(second.flush());
        EXPECT_EQ(temp_files_of(dir.path(), "savedata.ini"), 1);
        EXPECT_NE(read_all(dir.path() / "savedata.ini").find("rushhs = 200"), std::string::npos);
    }
    disk.let_go();
    first.drain();
    // The first copy's replace ends as it began: its own file, whole, renamed last.
    EXPECT_TRUE(first.failing().empty());
    EXPECT_EQ(read_all(dir.path() / "savedata.ini"), "[Quorvex]\nhscore = 100\n");
    EXPECT_EQ(temp_files_of(dir.path(), "savedata.ini"), 0);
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

// The run's own records for the board: asked for at game over, right after the recording's
// last record and its close, while a save hangs in its sync. The answer waits its turn on
// the writer thread (the frame does not), holds every record up to the last, and the next
// run's recording, which empties the file, waits for it.
TEST(BackgroundReadAfterWrites, HoldsTheLastRecordAndNothingOfTheNextRun) {
    for (const bool new_best : {true, false}) {
        SCOPED_TRACE(new_best ? "copied over the best run first" : "asked for alone");
        TempDir dir;
        SlowDisk disk;
        FileStorage storage(dir.str());
        disk.attach(storage);
        storage.write_in_background();
        {
            SaveFile save(storage);
            save.write("hscore", 1);
        }
        storage.flush();
        disk.wait_until_stuck();

        const auto record = [&](std::initializer_list<double> values) {
            auto w = storage.open_write("endreplay.txt");
            ASSERT_TRUE(w);
            for (const double v : values) w->write_number_line(v);
            w->close();
        };
        record({90, 270.5, 6.25, 57, 43, 91, 271, 6.5, 58, 42});
        if (new_best) {
            EXPECT_TRUE(storage.copy("endreplay.txt", "endhsreplay.txt"));
        }
        const FileBytes bytes = storage.read_after_writes("endreplay.txt", std::size_t{1} << 20);
        ASSERT_TRUE(bytes.valid());
        // Behind the save that hangs: not read yet, and the frame did not wait for it.
        EXPECT_EQ(bytes.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

        std::thread disk_recovers([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            disk.let_go();
        });
        record({1, 2, 3, 1, 1});  // the next run
        disk_recovers.join();
        ASSERT_TRUE(bytes.get().has_value());
        EXPECT_EQ(*bytes.get(), "90\n270.5\n6.25\n57\n43\n91\n271\n6.5\n58\n42\n");
        storage.drain();
        if (new_best) {
            EXPECT_EQ(read_all(dir.path() / "endhsreplay.txt"), *bytes.get());
        }
        EXPECT_EQ(read_all(dir.path() / "endreplay.txt"), "1\n2\n3\n1\n1\n");
    }
}

// A document closed in this frame, not yet handed at the frame's end, is read as closed.
TEST(BackgroundReadAfterWrites, ReadsADocumentClosedInTheSameFrame) {
    for (const bool background : {true, false}) {
        SCOPED_TRACE(background ? "in the background" : "at once");
        TempDir dir;
        FileStorage storage(dir.str());
        if (background) storage.write_in_background();
        {
            SaveFile save(storage);
            save.write("hscore", 4321);
        }
        const FileBytes bytes = storage.read_after_writes("savedata.ini", 4096);
        ASSERT_TRUE(bytes.get().has_value());
        EXPECT_NE(bytes.get()->find("hscore = 4321\n"), std::string::npos) << *bytes.get();
    }
}

// The writer's turns: files in the order they were handed (not by name), and a task after
// every file handed before it and before every file handed after it.
TEST(SaveWriterTurns, ATaskComesAfterWhatWasHandedBeforeItAndBeforeWhatCameAfter) {
    std::mutex m;
    std::vector<std::string> log;
    const auto note = [&](const char* what) {
        const std::lock_guard lock(m);
        log.emplace_back(what);
    };
    std::promise<void> gate;
    const std::shared_future<void> opened = gate.get_future().share();
    {
        SaveWriter writer;
        writer.hand("zeta.ini", [&](std::string&) { opened.wait(); note("zeta"); return true; }, 1);
        writer.hand("alpha.ini", [&](std::string&) { note("alpha"); return true; }, 2);
        writer.after([&] { note("task"); });
        writer.hand("beta.ini", [&](std::string&) { note("beta"); return true; }, 3);
        gate.set_value();
        writer.drain();
        const std::lock_guard lock(m);
        EXPECT_EQ(log, (std::vector<std::string>{"zeta", "alpha", "task", "beta"}));
        writer.after([&] { note("last"); });
    }
    // Stopping runs what was handed to the end.
    EXPECT_EQ(log.back(), "last");
}

// Without a writer thread, and for what cannot be had, the answer is there at once.
TEST(ReadAfterWrites, AnswersAtOnceWithoutAWriterThread) {
    struct Case {
        const char* what;
        const char* content;  // null: no such file
        std::size_t limit;
        std::optional<std::string> answer;
    };
    const Case cases[] = {
        {"a recorded run", "90\n270.5\n", 64, "90\n270.5\n"},
        {"an empty run", "", 64, ""},
        {"no such file", nullptr, 64, std::nullopt},
        {"longer than asked for", "90\n270.5\n", 4, std::nullopt},
    };
    for (const bool saving : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (saving ? "" : ", no save directory"));
            TempDir dir;
            if (c.content) std::ofstream(dir.path() / "pacreplay.txt", std::ios::binary) << c.content;
            FileStorage storage(saving ? dir.str() : std::string());
            const FileBytes bytes = storage.read_after_writes("pacreplay.txt", c.limit);
            ASSERT_EQ(bytes.wait_for(std::chrono::seconds(0)), std::future_status::ready);
            EXPECT_EQ(bytes.get(), saving ? c.answer : std::nullopt);
        }
    }
}

// A recording's file is opened on the writer thread, as emptying the last run's long replay
// takes the frame that starts the next run a millisecond or more: the file must come out
// byte for byte as when opened at once, whether the thread opened it or, stuck behind a
// slow save, left it to the recording.
TEST(BackgroundRecording, HoldsWhatWasRecordedExactlyWhoeverOpenedIt) {
    const auto record = [](FileStorage& storage) {
        auto w = storage.open_write("rushreplay.txt");
        EXPECT_TRUE(w);
        if (!w) return;
        for (int frame = 0; frame < 400; ++frame)
            for (const double v : {frame * 0.5, 270.0 - frame, 6.25, 57.0, 43.0}) w->write_number_line(v);
        EXPECT_TRUE(w->close());
    };
    // What the file held before: a long run's replay.
    const auto last_run = [](const fs::path& dir) {
        std::ofstream(dir / "rushreplay.txt", std::ios::binary) << std::string(std::size_t{3} << 20, '7');
    };
    TempDir at_once;
    last_run(at_once.path());
    {
        FileStorage storage(at_once.str());
        record(storage);
    }
    const std::string expected = read_all(at_once.path() / "rushreplay.txt");
    ASSERT_FALSE(expected.empty());

    for (const bool disk_stuck : {false, true}) {
        SCOPED_TRACE(disk_stuck ? "the writer thread is stuck in a save" : "the writer thread is free");
        TempDir dir;
        last_run(dir.path());
        SlowDisk disk;
        FileStorage storage(dir.str());
        if (disk_stuck) disk.attach(storage);
        storage.write_in_background();
        if (disk_stuck) {
            {
                SaveFile save(storage);
                save.write("rushhs", 1);
            }
            storage.flush();
            disk.wait_until_stuck();
        }
        // Compared whole; the sizes first, so that a failure reads shortly.
        const auto holds_the_recording = [&] {
            const std::string now = read_all(dir.path() / "rushreplay.txt");
            EXPECT_EQ(now.size(), expected.size());
            EXPECT_TRUE(now == expected);
        };
        record(storage);
        holds_the_recording();
        // The thread's turn comes after the recording's close: it opens nothing again.
        disk.let_go();
        storage.drain();
        holds_the_recording();
    }
}

TEST(BackgroundRecording, GivesNoWriterForAPipeOrADirectoryInTheFilesPlace) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir.path() / "endreplay.txt").c_str(), 0644), 0);
    fs::create_directory(dir.path() / "pacreplay.txt");
    FileStorage storage(dir.str());
    storage.write_in_background();
    EXPECT_EQ(storage.open_write("endreplay.txt"), nullptr);  // nobody reads the pipe: would block
    EXPECT_EQ(storage.open_write("pacreplay.txt"), nullptr);
    storage.drain();
    EXPECT_TRUE(fs::is_fifo(dir.path() / "endreplay.txt"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "pacreplay.txt"));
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
