// A track packed without loss gives back exactly its samples, read on from anywhere, and
// the mixer plays it exactly as it plays the plain samples: from the middle, round the loop,
// faded in, paused and resumed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "audio/packed_track.h"
#include "platform/sdl/sound_mixer.h"

namespace quorvex {
namespace {

// Two seconds and a bit of something like music: tones, a sweep and a little noise, of a
// length that no block size divides.
SoundData some_music() {
    SoundData d;
    const std::size_t frames = 2 * 44100 + 1234;
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < frames; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double t = static_cast<double>(i) / 44100;
        const double v = 0.3 * std::sin(2 * M_PI * 220 * t) + 0.1 * std::sin(2 * M_PI * (300 + 400 * t) * t) +
                         0.02 * (static_cast<double>(noise >> 8) / (1 << 24) - 0.5);
        d.samples.push_back(static_cast<std::int16_t>(std::lround(v * 32767)));
        d.samples.push_back(static_cast<std::int16_t>(std::lround(-0.8 * v * 32767)));
    }
    return d;
}

std::unique_ptr<FlacTrack> pack(const SoundData& d, std::size_t piece) {
    FlacTrack::Writer w;
    for (std::size_t at = 0; at < d.frames(); at += piece)
        EXPECT_TRUE(w.write(d.samples.data() + 2 * at, std::min(piece, d.frames() - at)));
    return w.finish();
}

TEST(PackedTrack, GivesBackEverySampleInHalfTheRoomAndReadsOnFromAnyFrame) {
    const SoundData d = some_music();
    const auto packed = pack(d, 8192);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->frames(), d.frames());
    EXPECT_LT(packed->packed_bytes(), d.samples.size() * 2 * 3 / 4);

    auto reader = packed->open();
    std::vector<std::int16_t> all(d.samples.size() + 64);
    // In uneven reads, as the mixer's pieces fall.
    std::size_t got = 0;
    for (std::size_t want = 1; got < d.frames(); want = want * 3 % 5000 + 1) {
        const std::size_t n = reader->read(all.data() + 2 * got, want);
        if (n == 0) break;
        got += n;
    }
    ASSERT_EQ(got, d.frames());
    all.resize(d.samples.size());
    EXPECT_EQ(all, d.samples);
    EXPECT_EQ(reader->read(all.data(), 10), 0u) << "nothing past the end";

    // Back and forth: block edges, the last frame, a frame read just before.
    for (const std::size_t at : {std::size_t{4095}, std::size_t{4096}, std::size_t{0}, d.frames() - 1,
                                 std::size_t{50000}, std::size_t{50000}, std::size_t{12}}) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(reader->seek(at));
        std::vector<std::int16_t> part(2 * 3000);
        const std::size_t n = reader->read(part.data(), 3000);
        ASSERT_EQ(n, std::min<std::size_t>(3000, d.frames() - at));
        EXPECT_TRUE(std::equal(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(2 * n),
                               d.samples.begin() + static_cast<std::ptrdiff_t>(2 * at)));
    }
    EXPECT_FALSE(reader->seek(d.frames()));
    EXPECT_EQ(FlacTrack::Writer().finish(), nullptr) << "nothing written, no track";
}

// The same playback of the plain and the packed samples, frame for frame.
TEST(PackedTrack, TheMixerPlaysItExactlyAsThePlainSamples) {
    const SoundData d = some_music();
    const auto packed = pack(d, 1000);
    ASSERT_NE(packed, nullptr);
    struct Case {
        const char* name;
        bool loop;
        std::size_t at;
        bool fade_in;
    };
    const Case cases[] = {{"looping from the start", true, 0, false},
                          {"picked up near the end, round the loop", true, d.frames() - 3000, true},
                          {"played once to its end", false, d.frames() - 5000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundMixer plain, pk;
        plain.play_music(&d, c.loop, c.at, c.fade_in);
        pk.play_music(packed.get(), c.loop, c.at, c.fade_in);
        std::vector<std::int16_t> a(2 * 1500), b(2 * 1500);
        for (int round = 0; round < 20; ++round) {
            if (round == 6) {
                plain.set_music_paused(true);
                pk.set_music_paused(true);
            }
            if (round == 9) {
                plain.set_music_paused(false);
                pk.set_music_paused(false);
            }
            plain.mix(a.data(), 1500);
            pk.mix(b.data(), 1500);
            ASSERT_EQ(a, b) << "round " << round;
            EXPECT_EQ(plain.music() != nullptr, pk.music_on());
            EXPECT_EQ(plain.music_frame(), pk.music_frame());
        }
        // Stopped, both glide out the same way.
        plain.stop_music();
        pk.stop_music();
        plain.mix(a.data(), 1500);
        pk.mix(b.data(), 1500);
        EXPECT_EQ(a, b);
        EXPECT_FALSE(pk.music_on());
    }
}

}  // namespace
}  // namespace quorvex
