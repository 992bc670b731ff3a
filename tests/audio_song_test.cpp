// A piece is mixed block by block and lets go of each distinct note after the block that
// needs it last: a note heard again later, or one whose tail runs round the loop's end,
// must still sound everywhere it is laid.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/song.h"
#include "audio/tracks.h"

namespace quorvex {
namespace {

constexpr std::size_t rate = 44100;

double rms(const SoundData& d, double from_s, double seconds) {
    const auto from = static_cast<std::size_t>(from_s * rate);
    const std::size_t to = std::min(d.frames(), from + static_cast<std::size_t>(seconds * rate));
    double sum = 0;
    for (std::size_t i = from * 2; i < to * 2; ++i) sum += (d.samples[i] / 32768.0) * (d.samples[i] / 32768.0);
    return to > from ? std::sqrt(sum / (2.0 * static_cast<double>(to - from))) : 0;
}

// The sub bass goes to neither the echo nor the reverb: the same note alone in the mix comes
// out the same wherever it lies.
Song sub_only(bool loop) {
    Song s;
    s.bpm = 120;  // half a second a beat
    s.beats = 32;
    s.loop = loop;
    s.tail_seconds = 1;
    return s;
}

TEST(AudioSong, ANoteHeardAgainLongAfterItsFirstTimeSoundsTheSameBothTimes) {
    Song s = sub_only(false);
    s.note(synth::Inst::sub, 0, 1, 36);
    s.note(synth::Inst::sub, 24, 1, 36);  // the same note, many blocks later
    const std::atomic<bool> never{false};
    const SoundData d = render_song(s, never);
    ASSERT_EQ(d.frames(), static_cast<std::size_t>(17 * rate));
    const double first = rms(d, 0, 2);
    ASSERT_GT(first, 0.05);
    EXPECT_NEAR(rms(d, 12, 2), first, first * 0.01);
    const std::size_t later = 12 * rate;
    int worst = 0;
    for (std::size_t i = 0; i < 2 * rate * 2; ++i)
        worst = std::max(worst, std::abs(d.samples[i] - d.samples[later * 2 + i]));
    EXPECT_LE(worst, 2) << "sample by sample, but for the offset filter's state";
}

TEST(AudioSong, ANoteRunningRoundTheLoopSoundsAtTheEndAndAtTheStart) {
    Song s = sub_only(true);
    s.note(synth::Inst::sub, 4, 1, 40);
    s.note(synth::Inst::sub, 31, 3, 36);  // held past the end, into the start
    const std::atomic<bool> never{false};
    const SoundData d = render_song(s, never);
    ASSERT_EQ(d.frames(), static_cast<std::size_t>(16 * rate));
    EXPECT_GT(rms(d, 2, 0.5), 0.05) << "the note at beat 4";
    EXPECT_GT(rms(d, 15.6, 0.4), 0.05) << "the held note before the end";
    EXPECT_GT(rms(d, 0, 0.4), 0.05) << "the held note after the start";
    EXPECT_LT(rms(d, 6, 2), 0.01) << "and between them nothing";
}

// Made note by note as the mixing needs them, let go and made again, the samples are the
// very ones of the piece made with all its notes at hand: long pads heard again after a long
// silence, tails run round the loop and into the last seconds the echo warms up on, one note
// a whole block long and the drums on every beat.
Song busy(bool loop) {
    Song s;
    s.bpm = 120;
    s.beats = 48;  // 24 s: three blocks of the warm-up at the end
    s.loop = loop;
    s.tail_seconds = 1.5;
    s.room = 0.9;
    for (int bar = 0; bar < 12; ++bar) s.pattern(synth::Inst::kick, bar, "X...x...X...x..o", 0.8);
    for (const double at : {0.0, 20.0, 40.0}) s.chord(synth::Inst::pad, at, 7.5, {57, 60, 64}, 0.6, 0.5);
    s.chord(synth::Inst::pad, 10, 7.5, {53, 57, 60}, 0.6, 0.5);
    s.note(synth::Inst::sub, 44, 6, 33, 0.6);      // held past the end
    s.note(synth::Inst::bell, 30, 1, 81, 0.4, 0.3);  // rings into the warm-up
    s.note(synth::Inst::riser, 16, 0.2, 60, 0.5);
    s.note(synth::Inst::crash, 47.5, 1, 60, 0.7);
    return s;
}

TEST(AudioSong, NotesMadeAsNeededGiveTheVerySamplesOfAllNotesAtHand) {
    const std::atomic<bool> never{false};
    auto at_a_level = [](Song s) {
        s.gain = 0.3;
        return s;
    };
    struct Case {
        const char* name;
        Song song;
    };
    const Case cases[] = {{"looping", busy(true)},
                          {"played once", busy(false)},
                          {"looping, at a level set ahead", at_a_level(busy(true))},
                          {"played once, at a level set ahead", at_a_level(busy(false))},
                          {"the menu's track", menu_song()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SoundData all = render_song(c.song, never);
        std::vector<std::int16_t> lean;
        ASSERT_TRUE(render_song(
            c.song, never, [&](const std::int16_t* pcm, std::size_t n) { lean.insert(lean.end(), pcm, pcm + 2 * n); },
            Notes::as_needed));
        ASSERT_GT(rms(all, 0, 20), 0.01);
        ASSERT_EQ(lean.size(), all.samples.size());
        EXPECT_TRUE(lean == all.samples);
    }
}

// A piece at a level set ahead is mixed once: the same samples as the piece scaled to its
// peak at that level, its first block out after no more than that block (and, for a loop,
// the echo's warm-up), and never past full scale however loud the mix.
TEST(AudioSong, ALevelSetAheadGivesThePeakScaledPieceAtOnceAndNeverClips) {
    const std::atomic<bool> never{false};
    for (const bool loop : {true, false}) {
        SCOPED_TRACE(loop ? "looping" : "played once");
        const Song peaked = busy(loop);
        const SoundData by_peak = render_song(peaked, never);
        int top = 0;
        for (const std::int16_t v : by_peak.samples) top = std::max(top, std::abs(static_cast<int>(v)));
        ASSERT_GT(top, 10000);
        // The gain that scaled it, found back from a unit level.
        Song unit = peaked;
        unit.gain = 0.25;
        int unit_top = 0;
        std::size_t first_block = 0;
        std::vector<std::int16_t> at_unit;
        ASSERT_TRUE(render_song(unit, never, [&](const std::int16_t* pcm, std::size_t n) {
            if (first_block == 0) first_block = n;
            at_unit.insert(at_unit.end(), pcm, pcm + 2 * n);
            for (std::size_t i = 0; i < 2 * n; ++i) unit_top = std::max(unit_top, std::abs(static_cast<int>(pcm[i])));
        }));
        EXPECT_EQ(first_block, 8192u) << "the opening comes out a block at a time";
        // At the level that scaling found, set ahead: the same samples (but for the last bit,
        // the level being found back from rounded samples).
        Song ahead = peaked;
        ahead.gain = peaked.peak / (static_cast<double>(unit_top) / 32767 / 0.25);
        const SoundData set_ahead = render_song(ahead, never);
        ASSERT_EQ(set_ahead.samples.size(), by_peak.samples.size());
        int worst = 0;
        for (std::size_t i = 0; i < by_peak.samples.size(); ++i)
            worst = std::max(worst, std::abs(set_ahead.samples[i] - by_peak.samples[i]));
        EXPECT_LE(worst, 2);
        Song loud = peaked;
        loud.gain = 40;  // 160 times the unit level: far past full scale
        std::vector<std::int16_t> too_loud;
        ASSERT_TRUE(render_song(loud, never, [&](const std::int16_t* pcm, std::size_t n) {
            too_loud.insert(too_loud.end(), pcm, pcm + 2 * n);
        }));
        ASSERT_EQ(too_loud.size(), at_unit.size());
        bool clean = true;
        for (std::size_t i = 0; i < at_unit.size() && clean; ++i) {
            const int u = at_unit[i], l = too_loud[i];
            if (std::abs(u) >= 300) clean = l == (u > 0 ? 32767 : -32767);
            else if (u != 0) clean = (l > 0) == (u > 0);
        }
        EXPECT_TRUE(clean) << "held at full scale, never wrapped round";
    }
}

// A loop's opening as it first sounds, made before the warm-up so that it can be heard at
// once: without what the loop's end rings into its start, and by its last frames the very
// frames of the loop, so that the loop can go on from there without a seam.
TEST(AudioSong, ALoopsOpeningComesFirstWithoutTheEndsRingAndJoinsTheLoopByItsEnd) {
    const std::atomic<bool> never{false};
    Song s = busy(true);
    s.gain = 0.3;
    std::vector<std::int16_t> opening, loop;
    bool loop_before_opening_done = false;
    ASSERT_TRUE(render_song(
        s, never,
        [&](const std::int16_t* pcm, std::size_t n) {
            loop_before_opening_done = loop_before_opening_done || opening.size() < 2 * opening_frames(s);
            loop.insert(loop.end(), pcm, pcm + 2 * n);
        },
        Notes::as_needed, [&](const std::int16_t* pcm, std::size_t n) { opening.insert(opening.end(), pcm, pcm + 2 * n); }));
    EXPECT_FALSE(loop_before_opening_done);
    ASSERT_EQ(opening_frames(s), static_cast<std::size_t>(warm_up_seconds * rate));
    ASSERT_EQ(opening.size(), 2 * opening_frames(s));
    EXPECT_EQ(loop, render_song(s, never).samples) << "the loop itself as ever";
    // What the end's echo and reverb ring into the loop's start, and the opening lacks.
    std::vector<std::int16_t> ring(opening.size());
    for (std::size_t i = 0; i < opening.size(); ++i) ring[i] = static_cast<std::int16_t>(loop[i] - opening[i]);
    const SoundData as_ring{ring};
    EXPECT_GT(rms(as_ring, 0, 0.5), 0.002) << "the opening is heard without the end's ring";
    EXPECT_LT(rms(as_ring, 4, 1), rms(as_ring, 0, 0.5) / 10) << "which dies away";
    int worst = 0;
    for (std::size_t i = opening.size() - 2 * rate; i < opening.size(); ++i)
        worst = std::max(worst, std::abs(opening[i] - loop[i]));
    EXPECT_LE(worst, 1) << "its last second is the loop's own";
    EXPECT_EQ(opening_frames(busy(false)), 0u) << "a piece played once has no warm-up, and so no opening of its own";
}

TEST(AudioSong, NoNoteRingsLongerThanItsKeyPlusTheLongestRing) {
    for (int inst = 0; inst <= static_cast<int>(synth::Inst::air); ++inst)
        for (const double held : {0.01, 0.4, 3.0})
            for (const double vel : {0.125, 1.0}) {
                const synth::Mono m = synth::render_note(static_cast<synth::Inst>(inst), 40, held, vel);
                EXPECT_LE(static_cast<double>(m.size()), (held + synth::longest_ring_seconds) * rate)
                    << "instrument " << inst << ", held " << held;
            }
}

}  // namespace
}  // namespace quorvex
