// The music kept on disk between starts: what is read back is the very samples that were
// made, a damaged or foreign file is never played (it is made again), a disk that fails
// leaves the music as it was, and the place and the names follow what makes the track.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "audio/track_cache.h"
#include "platform/posix/cache_folder.h"
#include "platform/sdl/sound_mixer.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;

// A second and a half that loops, with a tail round the loop.
Song little(int pitch = 45) {
    Song s;
    s.bpm = 120;
    s.beats = 3;
    s.pattern(synth::Inst::kick, 0, "X...x...X...", 0.8);
    s.note(synth::Inst::pluck, 1, 0.5, pitch + 24, 0.5, 0.3);
    s.note(synth::Inst::sub, 2.5, 1, pitch, 0.6);
    return s;
}

const std::atomic<bool> never{false};

std::vector<std::int16_t> made(const Song& s) { return render_song(s, never).samples; }

// Every frame of a kept track, in pieces as the mixer reads them.
std::vector<std::int16_t> played(const PackedTrack& t) {
    auto r = t.open();
    std::vector<std::int16_t> out(2 * t.frames());
    std::size_t got = 0;
    while (got < t.frames()) {
        const std::size_t n = r->read(out.data() + 2 * got, std::min<std::size_t>(1024, t.frames() - got));
        if (n == 0) break;
        got += n;
    }
    out.resize(2 * got);
    return out;
}

std::size_t frames_of(const Song& s) { return made(s).size() / 2; }

class TrackCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quorvex-cache-test-" + std::to_string(std::random_device{}()));
        folder_.emplace(dir_.string());
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir_, ec)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    [[nodiscard]] std::string path_of(std::string_view name, const std::string& key) const {
        return (dir_ / TrackCache::file_of(name, key)).string();
    }
    fs::path dir_;
    std::optional<CacheFolder> folder_;
};

TEST_F(TrackCacheTest, WhatIsKeptPlaysBackAsMadeOnThisStartAndTheNext) {
    const Song s = little();
    const TrackCache cache(&*folder_);
    const std::string key = TrackCache::key_of("music_menu", s);
    EXPECT_EQ(cache.load("music_menu", key, frames_of(s), never), nullptr) << "nothing kept yet";
    const auto first = cache.make("music_menu", key, s, never);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(files(), std::vector<std::string>{"music_menu-" + key + ".flac"}) << "one whole file, no leftovers";
    EXPECT_EQ(played(*first), made(s));

    const auto next = TrackCache(&*folder_).load("music_menu", key, frames_of(s), never);
    ASSERT_NE(next, nullptr);
    const std::vector<std::int16_t> all = made(s);
    EXPECT_EQ(played(*next), all);
    // Picked up anywhere, as after a pause or a new sound card.
    auto r = next->open();
    for (const std::size_t at : {std::size_t{40000}, std::size_t{7}, next->frames() - 1}) {
        ASSERT_TRUE(r->seek(at));
        std::int16_t frame[2];
        ASSERT_EQ(r->read(frame, 1), 1u);
        EXPECT_EQ(frame[0], all[2 * at]);
        EXPECT_EQ(frame[1], all[2 * at + 1]);
    }
}

// Long enough that its file is read a good many pages at a time and let go behind.
Song longer() {
    Song s;
    s.bpm = 120;
    s.beats = 24;
    for (int bar = 0; bar < 6; ++bar) {
        s.pattern(synth::Inst::hat, bar, "xoxoxoxoxoxoxoxo", 0.7, 0.3);
        s.pattern(synth::Inst::kick, bar, "X...X...X...X...", 0.8);
        s.note(synth::Inst::bass, bar * 4.0, 3.5, 40 + bar, 0.7);
    }
    s.note(synth::Inst::pad, 20, 6, 64, 0.5);  // round the loop
    return s;
}

// The mixer plays a kept track as it plays the plain samples: round the loop on the sample,
// picked up in the middle as after a new sound card, paused and resumed.
TEST_F(TrackCacheTest, TheMixerPlaysAKeptTrackExactlyAsItsSamples) {
    const Song s = longer();
    const SoundData plain = render_song(s, never);
    const auto kept = TrackCache(&*folder_).make("music_endless", TrackCache::key_of("music_endless", s), s, never);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->frames(), plain.frames());
    struct Case {
        const char* name;
        std::size_t at;
        bool fade_in;
    };
    const Case cases[] = {{"from the start, round the loop", 0, false},
                          {"picked up near the end", plain.frames() - 30000, true},
                          {"picked up in the middle", plain.frames() / 2 + 17, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundMixer a, b;
        a.play_music(&plain, true, c.at, c.fade_in);
        b.play_music(kept.get(), true, c.at, c.fade_in);
        std::vector<std::int16_t> x(2 * 4096), y(2 * 4096);
        for (int round = 0; round < 160; ++round) {  // 15 s: once round
            if (round == 40) a.set_music_paused(true), b.set_music_paused(true);
            if (round == 45) a.set_music_paused(false), b.set_music_paused(false);
            a.mix(x.data(), 4096);
            b.mix(y.data(), 4096);
            ASSERT_EQ(x, y) << "round " << round;
            ASSERT_EQ(a.music_frame(), b.music_frame());
        }
    }
}

TEST_F(TrackCacheTest, ADamagedFileIsNeverPlayedButRemovedAndMadeAgain) {
    const Song s = little();
    const std::string key = TrackCache::key_of("music_rush", s);
    const TrackCache cache(&*folder_);
    ASSERT_NE(cache.make("music_rush", key, s, never), nullptr);
    const std::string path = path_of("music_rush", key);
    std::string whole;
    {
        std::ifstream in(path, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(whole.size(), 1000u);
    struct Damage {
        const char* name;
        std::string bytes;
    };
    std::string flipped = whole;
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x10);
    std::string tail_flipped = whole;
    tail_flipped[tail_flipped.size() - 3] = static_cast<char>(tail_flipped[tail_flipped.size() - 3] ^ 1);
    const Damage damages[] = {{"cut short", whole.substr(0, whole.size() / 2)},
                              {"junk after its end", whole + "junk"},
                              {"a second copy after its end", whole + whole},
                              {"one bit changed in the middle", flipped},
                              {"one bit changed near the end", tail_flipped},
                              {"empty", ""},
                              {"not music at all", std::string(5000, 'x')}};
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << d.bytes;
        EXPECT_EQ(cache.load("music_rush", key, frames_of(s), never), nullptr);
        EXPECT_FALSE(fs::exists(path)) << "removed, so the next start makes it again";
        // What the game does then: made again, kept again, played as made.
        const auto again = keep_track(&cache, "music_rush", s, never);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(played(*again), made(s));
        EXPECT_TRUE(fs::exists(path));
    }
    // Whole, but of another length than the track must have (someone else's file).
    EXPECT_EQ(cache.load("music_rush", key, frames_of(s) + 1, never), nullptr);
}

TEST_F(TrackCacheTest, ADiskThatFailsLeavesTheMusicAsItWas) {
    const Song s = little();
    // A folder that cannot be made (a file stands in the way), one that cannot be written
    // to, and no folder at all.
    fs::create_directories(dir_);
    std::ofstream(dir_ / "file") << "in the way";
    CacheFolder folders[] = {CacheFolder((dir_ / "file" / "quorvex").string()), CacheFolder((dir_ / "locked").string()),
                             CacheFolder("")};
    fs::create_directories(dir_ / "locked");
    fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    std::optional<TrackCache> caches[3];
    for (std::size_t i = 0; i < std::size(caches); ++i) caches[i].emplace(&folders[i]);
    const bool root = geteuid() == 0;  // root writes into a locked folder all the same
    for (std::size_t i = 0; i < std::size(caches); ++i) {
        SCOPED_TRACE(i);
        const TrackCache& cache = *caches[i];
        if (i == 1 && root) continue;
        EXPECT_EQ(cache.make("music_endless", TrackCache::key_of("music_endless", s), s, never), nullptr);
        const auto track = keep_track(&cache, "music_endless", s, never);
        ASSERT_NE(track, nullptr) << "made in memory instead";
        EXPECT_EQ(played(*track), made(s));
    }
    fs::permissions(dir_ / "locked", fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(dir_ / "locked")) << "nothing half-written left behind";
    const std::atomic<bool> stopped{true};
    const TrackCache cache(&*folder_);
    EXPECT_EQ(keep_track(&cache, "music_endless", s, stopped), nullptr) << "stopped: nothing made";
    EXPECT_EQ(files(), (std::vector<std::string>{"file", "locked"})) << "and nothing kept";
}

TEST_F(TrackCacheTest, EachTrackIsKeptUnderWhatMakesItAndAnOlderMakingGoes) {
    const Song a = little(45), b = little(47);
    Song faster = a;
    faster.bpm = 121;
    Song louder = a;
    louder.notes.back().vel += 0.1;
    const std::string key = TrackCache::key_of("music_pacifism", a);
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(TrackCache::key_of("music_pacifism", little(45)), key) << "the same making, the same name";
    for (const std::string& other : {TrackCache::key_of("music_pacifism", b), TrackCache::key_of("music_pacifism", faster),
                                     TrackCache::key_of("music_pacifism", louder), TrackCache::key_of("music_menu", a)})
        EXPECT_NE(other, key);

    const TrackCache cache(&*folder_);
    ASSERT_NE(cache.make("music_pacifism", key, a, never), nullptr);
    ASSERT_NE(cache.make("music_menu", TrackCache::key_of("music_menu", a), a, never), nullptr);
    // What a start cut short while writing left, long ago, and what one writes right now.
    const std::string left = "music_pacifism-" + key + ".flac.Ab12Cd";
    const std::string writing = "music_pacifism-" + key + ".flac.Xy34Zw";
    std::ofstream(dir_ / left) << "half";
    std::ofstream(dir_ / writing) << "half";
    fs::last_write_time(dir_ / left, fs::file_time_type::clock::now() - std::chrono::hours(30));
    const std::string newer = TrackCache::key_of("music_pacifism", b);
    ASSERT_NE(cache.make("music_pacifism", newer, b, never), nullptr);
    std::vector<std::string> want{"music_menu-" + TrackCache::key_of("music_menu", a) + ".flac",
                                  "music_pacifism-" + newer + ".flac", writing};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(files(), want);
}

// Whatever stands under a track's name that is not a plain file of the track's size is never
// read, nor waited on: a pipe (opening one for reading would wait for a writer that never
// comes, and the game's quit would wait on that), a sparse file of a terabyte (read whole it
// would take hours), a directory. Each is left or cleared, and the track is made once.
class CountingFolder final : public CacheFiles {
public:
    explicit CountingFolder(CacheFiles& real) : real_(real) {}
    [[nodiscard]] const std::string& directory() const override { return real_.directory(); }
    [[nodiscard]] Kind kind_of(std::string_view name) const override { return real_.kind_of(name); }
    [[nodiscard]] std::unique_ptr<CachedBytes> open(std::string_view name, std::size_t at_most) const override {
        auto bytes = real_.open(name, at_most);
        if (bytes) opened_bytes += bytes->size();
        return bytes;
    }
    [[nodiscard]] std::unique_ptr<NewCacheFile> create(std::string_view name) override {
        ++created;
        return real_.create(name);
    }
    bool remove(std::string_view name) override { return real_.remove(name); }
    [[nodiscard]] std::vector<Listed> list(std::string_view prefix) const override { return real_.list(prefix); }
    int created = 0;
    mutable std::size_t opened_bytes = 0;

private:
    CacheFiles& real_;
};

TEST_F(TrackCacheTest, APipeAHugeSparseFileOrADirectoryInATracksPlaceIsNeitherReadNorWaitedOn) {
    const Song s = little();
    const std::string key = TrackCache::key_of("music_menu", s);
    const std::string path = path_of("music_menu", key);
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
        bool kept_after;  // the track is kept in its place afterwards
    };
    const Case cases[] = {
        {"a pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, true},
        {"a sparse terabyte",
         [](const std::string& p) {
             const int fd = ::open(p.c_str(), O_CREAT | O_WRONLY, 0600);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(ftruncate(fd, off_t{1} << 40), 0);
             close(fd);
         },
         true},
        {"a directory", [](const std::string& p) { fs::create_directories(fs::path(p) / "inside"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.make(path);
        if (::testing::Test::HasFatalFailure()) return;
        CountingFolder counting(*folder_);
        const TrackCache cache(&counting);
        // On a thread of its own: a load that waited on the pipe would never return.
        auto loading = std::async(std::launch::async, [&] { return cache.load("music_menu", key, frames_of(s), never); });
        if (loading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Let the waiting open go, so that the test itself ends.
            close(::open(path.c_str(), O_WRONLY | O_NONBLOCK));
            FAIL() << "the load waited on what stands in the track's place";
        }
        EXPECT_EQ(loading.get(), nullptr);
        EXPECT_EQ(counting.opened_bytes, 0u) << "not a byte of it read";
        const auto track = keep_track(&cache, "music_menu", s, never);
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(played(*track), made(s));
        EXPECT_EQ(counting.created, c.kept_after ? 1 : 0) << "made once, not once for the folder and again";
        EXPECT_EQ(fs::is_regular_file(path), c.kept_after);
        if (c.kept_after) {
            EXPECT_LT(fs::file_size(path), TrackCache::size_bound(frames_of(s)));
        }
    }
}

// The size a kept file may have is the track's own: a byte more is refused unread, a file of
// exactly that size is read; the folder's own bound is exact.
TEST_F(TrackCacheTest, TheFoldersBoundIsExactToTheByte) {
    fs::create_directories(dir_);
    struct Row {
        std::size_t size;
        std::size_t bound;
        bool opened;
    };
    const Row rows[] = {{1000, 1000, true}, {1001, 1000, false}, {999, 1000, true}, {0, 1000, false}, {1, 1, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.size) + " bytes, at most " + std::to_string(r.bound));
        std::ofstream(dir_ / "f", std::ios::binary | std::ios::trunc) << std::string(r.size, 'q');
        const auto bytes = folder_->open("f", r.bound);
        ASSERT_EQ(bytes != nullptr, r.opened);
        if (bytes) {
            EXPECT_EQ(bytes->size(), r.size);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()), std::string(r.size, 'q'));
        }
    }
    EXPECT_EQ(TrackCache::size_bound(44100), 4u * 44100 + 44100 / 8 + 65536);
}

// The check of a kept file reads it all: it ends as soon as the game is quitting.
TEST_F(TrackCacheTest, TheCheckOfAKeptFileEndsWhenTheGameQuits) {
    const Song s = longer();
    const std::string key = TrackCache::key_of("music_endless", s);
    const TrackCache cache(&*folder_);
    ASSERT_NE(cache.make("music_endless", key, s, never), nullptr);
    const std::atomic<bool> stopped{true};
    EXPECT_EQ(cache.load("music_endless", key, frames_of(s), stopped), nullptr);
    EXPECT_TRUE(fs::exists(path_of("music_endless", key))) << "cut short by the quit, not found damaged";
    EXPECT_NE(cache.load("music_endless", key, frames_of(s), never), nullptr);
}

TEST(TrackCacheDirectory, TheUsersCacheFolderOrTheOneInTheirHome) {
    const char* old_xdg = std::getenv("XDG_CACHE_HOME");
    const char* old_home = std::getenv("HOME");
    const std::string keep_xdg = old_xdg ? old_xdg : "", keep_home = old_home ? old_home : "";
    struct Case {
        const char* xdg;  // null: not set
        const char* home;
        const char* want;
    };
    const Case cases[] = {{"/var/cache/u", "/home/u", "/var/cache/u/quorvex"},
                          {nullptr, "/home/u", "/home/u/.cache/quorvex"},
                          {"", "/home/u", "/home/u/.cache/quorvex"},
                          {"relative/cache", "/home/u", "/home/u/.cache/quorvex"},
                          {nullptr, nullptr, ""},
                          {nullptr, "not/absolute", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        c.xdg ? setenv("XDG_CACHE_HOME", c.xdg, 1) : unsetenv("XDG_CACHE_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(cache_directory(), c.want);
    }
    old_xdg ? setenv("XDG_CACHE_HOME", keep_xdg.c_str(), 1) : unsetenv("XDG_CACHE_HOME");
    old_home ? setenv("HOME", keep_home.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
}  // namespace quorvex
