// The music and effects as made: each is there, never silent, below full scale, of the length
// it must have; a loop's end runs into its start without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "audio/library.h"
#include "audio/tracks.h"

namespace quorvex {
namespace {

struct Levels {
    double peak = 0;  // part of full scale
    double rms = 0;
};

Levels levels(const SoundData& d, std::size_t from = 0, std::size_t frames = SIZE_MAX) {
    Levels out;
    const std::size_t end = std::min(d.frames(), from + std::min(frames, d.frames()));
    double sum = 0;
    for (std::size_t i = from * 2; i < end * 2; ++i) {
        const double v = d.samples[i] / 32768.0;
        out.peak = std::max(out.peak, std::abs(v));
        sum += v * v;
    }
    out.rms = end > from ? std::sqrt(sum / (2.0 * static_cast<double>(end - from))) : 0;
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
    const Row rows[] = {{"music_menu", 60, true}, {"music_endless", 90, true}, {"music_rush", 120, false},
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
        // No stretch of two seconds falls silent (a piece played once may ring out at its end).
        const std::size_t sounding = r.loops ? d->frames() : 120 * 44100;
        for (std::size_t at = 0; at + 88200 <= sounding; at += 44100)
            ASSERT_GT(levels(*d, at, 88200).rms, 0.005) << "quiet from " << at / 44100.0 << " s";
        if (r.loops) {
            // Sounding on both sides of the seam, not faded out and in to hide it.
            EXPECT_GT(levels(*d, d->frames() - 22050, 22050).rms, 0.01);
            EXPECT_GT(levels(*d, 0, 22050).rms, 0.01);
            for (int ch = 0; ch < 2; ++ch) EXPECT_LE(seam_ratio(*d, ch), 1.0) << "channel " << ch;
        } else {
            EXPECT_LE(std::abs(d->samples.back()), 2) << "played once, it rings out to silence";
            // Building: the last half minute before the two minutes is louder than the first.
            EXPECT_GT(levels(*d, 90 * 44100, 30 * 44100).rms, levels(*d, 0, 30 * 44100).rms * 1.3);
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

}  // namespace
}  // namespace quorvex
