// Music heard while it is made: the mixer plays what is made of a track and waits, silent and
// in place, where the making has not reached yet; the library makes the menu's opening before
// anything else, then the rest in the order the game needs it, and the track the game asks
// for next, ahead of the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "audio/growing_track.h"
#include "audio/library.h"
#include "platform/posix/cache_folder.h"
#include "platform/sdl/sound_mixer.h"

namespace quorvex {
namespace {

// Frames that tell where they are: frame i holds i and -i (as 16 bits).
std::vector<std::int16_t> counting(std::size_t from, std::size_t frames) {
    std::vector<std::int16_t> out;
    for (std::size_t i = from; i < from + frames; ++i) {
        out.push_back(static_cast<std::int16_t>(i % 30000 + 1));
        out.push_back(static_cast<std::int16_t>(-static_cast<int>(i % 30000) - 1));
    }
    return out;
}

TEST(GrowingTrack, TheMixerPlaysWhatIsMadeWaitsSilentWhereItEndsAndGoesOnWhenMoreIsMade) {
    GrowingTrack t(200000);
    const auto first = counting(0, 70000);  // more than a piece, so the pieces join
    t.add(first.data(), 70000);
    EXPECT_EQ(t.frames_made(), 70000u);
    EXPECT_EQ(t.frames(), 200000u);
    SoundMixer m;
    m.play_music(&t, true);
    std::vector<std::int16_t> out(2 * 80000);
    m.mix(out.data(), 80000);
    EXPECT_EQ(m.music_frame(), 70000u) << "held where the making stands, not run on into what is not there";
    EXPECT_TRUE(std::all_of(out.begin() + 2 * 70000, out.end(), [](std::int16_t v) { return v == 0; }))
        << "silent while it waits";
    const auto more = counting(70000, 130000);
    t.add(more.data(), 130000);
    SoundMixer plain;
    SoundData whole;
    whole.samples = counting(0, 200000);
    plain.play_music(&whole, true, 70000);
    std::vector<std::int16_t> a(2 * 4096), b(2 * 4096);
    for (int round = 0; round < 40; ++round) {  // round the loop's end
        m.mix(a.data(), 4096);
        plain.mix(b.data(), 4096);
        ASSERT_EQ(a, b) << "round " << round;
    }
    EXPECT_EQ(m.music_frame(), (70000u + 40 * 4096) % 200000);

    // Let go once the finished track has taken its place: a playback that was open reads on,
    // a new one reads nothing.
    auto open = t.open();
    ASSERT_TRUE(open->seek(150000));
    t.let_go();
    std::vector<std::int16_t> piece(2 * 10);
    EXPECT_EQ(open->read(piece.data(), 10), 10u);
    EXPECT_EQ(piece, counting(150000, 10));
    EXPECT_EQ(t.frames_made(), 0u);
    EXPECT_EQ(t.open()->read(piece.data(), 10), 0u);
}

// What the library's makers did, block by block, in order.
class Log {
public:
    void block(std::string_view track, std::size_t made) {
        const std::lock_guard lock(mutex_);
        blocks_.emplace_back(std::string(track), made);
    }
    [[nodiscard]] std::vector<std::pair<std::string, std::size_t>> blocks() const {
        const std::lock_guard lock(mutex_);
        return blocks_;
    }
    // The tracks in the order their runs of blocks came, one entry per run.
    [[nodiscard]] std::vector<std::string> runs() const {
        std::vector<std::string> out;
        for (const auto& [name, made] : blocks())
            if (out.empty() || out.back() != name) out.push_back(name);
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::size_t>> blocks_;
};

std::filesystem::path fresh_folder() {
    return std::filesystem::temp_directory_path() /
           ("quorvex-growing-test-" + std::to_string(std::random_device{}()));
}

// A first start: nothing kept. The very first work is the menu track's first block, after
// which it can be heard; nothing else is made before it, the effects come before any mode's
// track, and every track comes out from its opening, a block at a time.
TEST(MusicMaking, OnAFirstStartTheMenusOpeningIsMadeFirstAndCanBeHeardAtOnce) {
    const auto dir = fresh_folder();
    CacheFolder folder(dir.string());
    Log log;
    std::promise<const AudioLibrary*> made_lib;
    std::shared_future<const AudioLibrary*> lib_ready = made_lib.get_future().share();
    std::atomic<bool> effects_before_first_block{true};
    std::atomic<bool> heard_at_first_block{false};
    std::atomic<bool> effects_before_modes{true};
    std::atomic<bool> modes_held_while_made{false};
    AudioLibrary lib(true, AudioLibrary::Keep::cached, &folder, [&](std::string_view track, std::size_t made) {
        const AudioLibrary* l = lib_ready.get();
        if (log.blocks().empty()) {
            effects_before_first_block = l->sound("explosion") != nullptr;
            const PackedTrack* menu = l->packed_track("music_menu");
            heard_at_first_block = menu && menu->frames_made() == made && menu->open()->made() == made;
        }
        if (track != "music_menu" && l->sound("explosion") == nullptr) effects_before_modes = false;
        // Nobody asked for a mode's track: it is not held while it is made.
        if (track != "music_menu" && l->packed_track(track) != nullptr) modes_held_while_made = true;
        log.block(track, made);
    });
    made_lib.set_value(&lib);
    lib.wait();
    const auto blocks = log.blocks();
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks[0], (std::pair<std::string, std::size_t>{"music_menu", 8192})) << "one block, then heard";
    EXPECT_FALSE(effects_before_first_block) << "nothing made before it";
    EXPECT_TRUE(heard_at_first_block) << "there to play as soon as its first block is";
    EXPECT_TRUE(effects_before_modes);
    EXPECT_FALSE(modes_held_while_made) << "a mode's track nobody asked for is held only once finished";
    EXPECT_EQ(log.runs(), (std::vector<std::string>{"music_menu", "music_endless", "music_rush", "music_pacifism"}));
    // Each track from its opening on, at most a block more at a time, to its end.
    std::map<std::string, std::size_t> last;
    for (const auto& [name, made] : blocks) {
        EXPECT_GT(made, last[name]) << name;
        EXPECT_LE(made, last[name] + 8192) << name;
        last[name] = made;
    }
    for (const std::string_view name : AudioLibrary::track_names())
        EXPECT_EQ(last[std::string(name)], lib.packed_track(name)->frames()) << name;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// A mode's track asked for while the menu's is still being made is made next, from its
// opening, and the menu's is taken up again after it, where it was left.
TEST(MusicMaking, ATrackAskedForIsMadeNextAheadOfTheRest) {
    Log log;
    std::promise<const AudioLibrary*> made_lib;
    std::shared_future<const AudioLibrary*> lib_ready = made_lib.get_future().share();
    AudioLibrary lib(true, AudioLibrary::Keep::packed, nullptr, [&](std::string_view track, std::size_t made) {
        if (track == "music_menu" && made == 3 * 8192) lib_ready.get()->want("music_pacifism");
        log.block(track, made);
    });
    made_lib.set_value(&lib);
    lib.wait();
    EXPECT_EQ(log.runs(), (std::vector<std::string>{"music_menu", "music_pacifism", "music_menu", "music_endless",
                                                    "music_rush"}));
    const auto blocks = log.blocks();
    const auto resumed = std::find_if(blocks.begin(), blocks.end(), [](const auto& b) {
        return b.first == "music_menu" && b.second > 3 * 8192;
    });
    ASSERT_NE(resumed, blocks.end());
    EXPECT_EQ(resumed->second, 4u * 8192) << "taken up where it was left";
    for (const std::string_view name : AudioLibrary::track_names()) {
        const PackedTrack* t = lib.packed_track(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->frames_made(), t->frames()) << name;
    }
}

// Quitting while the music is made (the game's quit joins the makers): the making ends within
// the block each maker is at, one waiting its turn ends without making anything, and no half
// made file is left in the cache folder.
TEST(MusicMaking, AQuitWhileTracksAreMadeEndsTheMakingAtOnceAndLeavesNoHalfFile) {
    const auto dir = fresh_folder();
    CacheFolder folder(dir.string());
    std::atomic<bool> quitting{false};
    std::atomic<int> after_quit{0};
    std::promise<void> under_way;
    std::atomic<bool> told{false};
    auto lib = std::make_unique<AudioLibrary>(true, AudioLibrary::Keep::cached, &folder,
                                              [&](std::string_view track, std::size_t made) {
                                                  if (quitting) ++after_quit;
                                                  if (track == "music_menu" && made >= 2 * 8192 && !told.exchange(true))
                                                      under_way.set_value();
                                              });
    under_way.get_future().wait();
    lib->want("music_rush");  // another maker waiting its turn
    quitting = true;
    lib.reset();
    // At most the block under way when the quit came, and the one another maker may have
    // begun in the moment before the quit reached the library: never the rest of a track.
    EXPECT_LE(after_quit.load(), 2);
    std::vector<std::string> left;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace quorvex
