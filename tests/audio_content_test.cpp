// The music and effects as made: each is there, never silent, below full scale, of the length
// it must have; a loop's end runs into its start without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <cstdlib>
#include <latch>
#include <thread>
#include <vector>

#include "audio/library.h"
#include "audio/synth.h"
#include "audio/tracks.h"

namespace quorvex {
namespace {

struct Levels {
    double peak = 0;  // part of full scale
    double rms = 0;
    double mean = 0;  // the standing offset, as a part of full scale
};

Levels levels(const SoundData& d, std::size_t from = 0, std::size_t frames = SIZE_MAX) {
    Levels out;
    const std::size_t end = std::min(d.frames(), from + std::min(frames, d.frames()));
    double sum = 0, total = 0;
    for (std::size_t i = from * 2; i < end * 2; ++i) {
        const double v = d.samples[i] / 32768.0;
        out.peak = std::max(out.peak, std::abs(v));
        sum += v * v;
        total += v;
    }
    out.rms = end > from ? std::sqrt(sum / (2.0 * static_cast<double>(end - from))) : 0;
    out.mean = end > from ? total / (2.0 * static_cast<double>(end - from)) : 0;
    return out;
}

// The step from the last sample to the first, against the largest step the signal makes in
// the 50 ms either side of the seam: a click is a step the music itself never makes.
double seam_ratio(const SoundData& d, int channel) {
    const std::size_t n = d.frames();
    auto at = [&](std::size_t i) { return static_cast<double>(d.samples[(i % n) * 2 + static_cast<std::size_t>(channel)]); };
    double local = 1;
    const std::size_t span = 2205;
    for (std::size_t i = n - span; i < n - 1; ++i) local = std::max(local, std::abs(at(i + 1) - at(i)));
    for (std::size_t i = 0; i < span; ++i) local = std::max(local, std::abs(at(i + 1) - at(i)));
    return std::abs(at(0) - at(n - 1)) / local;
}

TEST(AudioContent, TracksAreMusicOfTheirLengthBelowFullScaleAndLoopsJoinCleanly) {
    const AudioLibrary lib;
    lib.wait();
    struct Row {
        const char* name;
        double min_seconds;
        bool loops;
    };
    const Row rows[] = {{"music_menu", 60, true}, {"music_endless", 90, true}, {"music_rush", 110, false},
                        {"music_pacifism", 60, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const SoundData* d = lib.track(r.name);
        ASSERT_NE(d, nullptr);
        EXPECT_GE(d->seconds(), r.min_seconds);
        EXPECT_NEAR(d->seconds(), lib.track_seconds(r.name), 0.001) << "the length told before it was made";
        const Levels all = levels(*d);
        EXPECT_LT(all.peak, 0.5) << "the music leaves the effects room above it";
        EXPECT_GT(all.rms, 0.03) << "not silent";
        EXPECT_LT(std::abs(all.mean), 0.002) << "no standing offset: it takes headroom and jumps at a stop";
        // No stretch of two seconds falls silent (a piece played once may ring out at its end).
        const std::size_t sounding = r.loops ? d->frames() : 110 * 44100;
        for (std::size_t at = 0; at + 88200 <= sounding; at += 44100)
            ASSERT_GT(levels(*d, at, 88200).rms, 0.005) << "quiet from " << at / 44100.0 << " s";
        if (r.loops) {
            // Sounding on both sides of the seam, not faded out and in to hide it.
            EXPECT_GT(levels(*d, d->frames() - 22050, 22050).rms, 0.01);
            EXPECT_GT(levels(*d, 0, 22050).rms, 0.01);
            for (int ch = 0; ch < 2; ++ch) EXPECT_LE(seam_ratio(*d, ch), 1.0) << "channel " << ch;
        } else {
            EXPECT_LE(std::abs(d->samples.back()), 2) << "played once, it rings out to silence";
            // Building: the last half minute before the ending is louder than the first.
            EXPECT_GT(levels(*d, 80 * 44100, 30 * 44100).rms, levels(*d, 0, 30 * 44100).rms * 1.3);
        }
    }
    EXPECT_EQ(lib.track("music_game"), nullptr);
    EXPECT_EQ(lib.track_seconds("music_game"), 0);
}

TEST(AudioContent, EffectsAreShortDistinctAndBelowFullScale) {
    std::map<std::string_view, SoundData> made;
    for (const std::string_view name : AudioLibrary::sound_names()) made[name] = render_effect(name);
    for (const auto& [name, d] : made) {
        SCOPED_TRACE(std::string(name));
        const Levels l = levels(d);
        EXPECT_GT(l.peak, 0.2);
        EXPECT_LT(l.peak, 0.9);
        EXPECT_LT(d.seconds(), 2.0);
        EXPECT_LE(std::abs(d.samples.back()), 64) << "ends without a click";
        for (const auto& [other, o] : made) {
            if (other != name) {
                EXPECT_NE(o.samples, d.samples) << other;
            }
        }
    }
    EXPECT_EQ(made.size(), 8u);
    const SoundData& tick = made["scorecount"];
    EXPECT_LT(tick.seconds(), 1.0 / 30) << "played every frame, one tick ends before the next";
    EXPECT_LE(std::abs(tick.samples.front()), 64) << "and starts from silence: no click on the frame";
    const SoundData& blast = made["explosion"];
    const SoundData& chain = made["chainexplosion"];
    EXPECT_GT(chain.seconds(), blast.seconds());
    EXPECT_GT(levels(chain).rms * std::sqrt(chain.seconds()), levels(blast).rms * std::sqrt(blast.seconds()))
        << "the chain carries more energy";
    EXPECT_TRUE(render_effect("music_menu").samples.empty());
}


// At start-up the library's workers and the menu's helpers all begin making notes at the same
// moment. Every envelope, sine and filter signs itself on with the synthesis library as it is
// made and off as it goes, on one list that grows as they come; threads doing that at once
// must not corrupt the heap, nor change a sample. Each try is a fresh program, whose list
// starts empty as the game's does (unguarded, about one try in three crashed).
void make_notes_at_once() {
    using synth::Inst;
    synth::prepare();
    const Inst kinds[] = {Inst::hat, Inst::sub};  // short, so their objects come and go fast
    std::vector<std::vector<synth::Mono>> made(12);
    std::latch go(static_cast<std::ptrdiff_t>(made.size()));
    {
        std::vector<std::jthread> makers;
        for (std::size_t t = 0; t < made.size(); ++t)
            makers.emplace_back([&, t] {
                go.arrive_and_wait();
                for (std::size_t i = 0; i < 40; ++i) made[t].push_back(synth::render_note(kinds[(i + t) % 2], 40, 0, 0.5));
            });
    }
    const synth::Mono alone[] = {synth::render_note(kinds[0], 40, 0, 0.5), synth::render_note(kinds[1], 40, 0, 0.5)};
    for (std::size_t t = 0; t < made.size(); ++t)
        for (std::size_t i = 0; i < made[t].size(); ++i)
            if (made[t][i] != alone[(i + t) % 2]) std::exit(1);
    std::exit(alone[0].empty() || alone[1].empty() ? 1 : 0);
}

TEST(AudioContent, NotesMadeOnManyThreadsAtOnceFromAFreshStart) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int attempt = 0; attempt < 20; ++attempt)
        ASSERT_EXIT(make_notes_at_once(), ::testing::ExitedWithCode(0), "") << "attempt " << attempt;
}

}  // namespace
}  // namespace quorvex
