// The music channel as the game sees it, with SDL's dummy sound card and with none at all:
// the two must answer the same at every step. And the mixer under it: priorities when the
// voices run out, a limiter that never lets the sum clip, loops that wrap on the sample.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include "audio/growing_track.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sound_mixer.h"
#include "sdl_env.h"

namespace quorvex {
namespace {

// A steady tone of `seconds` at `level` of full scale.
SoundData tone(double seconds, double level) {
    SoundData d;
    const auto frames = static_cast<std::size_t>(seconds * d.rate);
    d.samples.assign(frames * 2, static_cast<std::int16_t>(level * 32767));
    return d;
}

class SmallBank final : public SoundBank {
public:
    SmallBank() {
        tracks_["music_menu"] = tone(2, 0.2);
        tracks_["music_rush"] = tone(3, 0.2);
        tracks_["music_endless"] = tone(2, 0.2);
        sounds_["explosion"] = tone(5, 0.3);  // long, so the voices fill up
        sounds_["newhighscore"] = tone(5, 0.3);
    }
    const SoundData* track(std::string_view name) const override {
        if (!made) return nullptr;
        const auto it = tracks_.find(name);
        return it == tracks_.end() ? nullptr : &it->second;
    }
    const SoundData* sound(std::string_view name) const override {
        const auto it = sounds_.find(name);
        return it == sounds_.end() ? nullptr : &it->second;
    }
    double track_seconds(std::string_view name) const override {
        const auto it = tracks_.find(name);
        return it == tracks_.end() ? 0 : it->second.seconds();
    }
    void want(std::string_view name) const override { wanted.emplace_back(name); }
    bool made = true;
    mutable std::vector<std::string> wanted;

private:
    std::map<std::string, SoundData, std::less<>> tracks_, sounds_;
};

class MusicState : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        testing::use_dummy_drivers();
        audio = std::make_unique<SdlAudio>(bank, GetParam(), [this] { return now; });
        ASSERT_EQ(audio->has_device(), GetParam());
    }
    void TearDown() override {
        audio.reset();
        SDL_Quit();
    }
    [[nodiscard]] double length(std::string_view track) const { return bank.track_seconds(track); }

    SmallBank bank;
    double now = 100;
    std::unique_ptr<SdlAudio> audio;
};

TEST_P(MusicState, LoopingTrackPlaysPausesResumesAndStops) {
    EXPECT_FALSE(audio->music_playing("music_menu"));
    audio->play_music("music_menu", true);
    EXPECT_TRUE(audio->music_playing("music_menu"));
    EXPECT_FALSE(audio->music_playing("music_endless")) << "only the current track plays";
    EXPECT_FALSE(audio->music_paused());

    now += length("music_menu") * 10;
    EXPECT_TRUE(audio->music_playing("music_menu")) << "a loop never runs out";

    audio->pause_music();
    EXPECT_TRUE(audio->music_paused());
    EXPECT_TRUE(audio->music_playing("music_menu")) << "paused still counts as that track playing";
    audio->resume_music();
    EXPECT_FALSE(audio->music_paused());

    audio->stop_music();
    EXPECT_FALSE(audio->music_playing("music_menu"));
    EXPECT_FALSE(audio->music_paused());
    audio->pause_music();
    EXPECT_FALSE(audio->music_paused()) << "nothing to pause";
}

TEST_P(MusicState, TrackPlayedOnceRunsOutAndPausedTimeDoesNotCount) {
    const double len = length("music_rush");
    audio->play_music("music_rush", false);
    now += len / 2;
    audio->pause_music();
    now += len * 5;
    EXPECT_TRUE(audio->music_playing("music_rush")) << "a pause holds the track where it was";
    audio->resume_music();
    now += len / 2 - 0.01;
    EXPECT_TRUE(audio->music_playing("music_rush"));
    now += 0.02;
    EXPECT_FALSE(audio->music_playing("music_rush"));
    EXPECT_FALSE(audio->music_paused());
    audio->resume_music();
    EXPECT_FALSE(audio->music_playing("music_rush")) << "resuming does not start it over";
}

TEST_P(MusicState, ATrackAskedForIsWantedFromTheBank) {
    audio->play_music("music_endless", true);
    audio->play_music("music_rush", false);
    EXPECT_EQ(bank.wanted, (std::vector<std::string>{"music_endless", "music_rush"}));
}

TEST_P(MusicState, PlayingAnotherTrackReplacesTheCurrentOneAndClearsThePause) {
    audio->play_music("music_menu", true);
    audio->pause_music();
    audio->play_music("music_endless", true);
    EXPECT_FALSE(audio->music_playing("music_menu"));
    EXPECT_TRUE(audio->music_playing("music_endless"));
    EXPECT_FALSE(audio->music_paused());
}

TEST_P(MusicState, SoundsPlayOverEachOtherWithoutTouchingTheMusic) {
    audio->play_music("music_menu", true);
    for (int i = 0; i < SdlAudio::sound_channels * 2; ++i) audio->play_sound("explosion", i % 3 * 5);
    audio->play_sound("newhighscore", 10);
    audio->play_sound("no such sound", 10);
    EXPECT_TRUE(audio->music_playing("music_menu"));
    EXPECT_EQ(audio->sounding(), audio->has_device() ? SdlAudio::sound_channels : 0);
}

// A track asked for while it is still being made starts once it is there: a loop from its
// beginning (nothing of it was heard, so nothing is skipped), a track played once at the
// point the channel has reached, as it keeps time with the game. A card that comes back
// picks the track up where the channel is.
TEST_P(MusicState, LateLoopStartsFromItsBeginningLateRushTrackWhereTheChannelIs) {
    if (!audio->has_device()) GTEST_SKIP() << "nothing reaches a mixer without a card";
    bank.made = false;
    audio->play_music("music_menu", true);
    now += 0.5;
    audio->pause_music();  // holds the card's position still while we look
    audio->update();
    EXPECT_EQ(audio->music_frame(), 0u) << "not made yet: nothing in the mixer";
    bank.made = true;
    audio->update();
    EXPECT_EQ(audio->music_frame(), 0u) << "a loop that came late starts from its beginning";
    audio->resume_music();
    now += 0.75;
    audio->pause_music();
    audio->reopen();
    EXPECT_TRUE(audio->has_device());
    EXPECT_EQ(audio->music_frame(), 33075u) << "0.75 s in, not back at the start";
    EXPECT_TRUE(audio->music_paused());

    bank.made = false;
    audio->play_music("music_rush", false);
    now += 0.5;
    audio->pause_music();
    audio->update();
    bank.made = true;
    audio->update();
    EXPECT_EQ(audio->music_frame(), 22050u) << "half a second in, where the game's clock is";
    EXPECT_TRUE(audio->music_playing("music_rush"));
}

// A track heard while it is made gives way to the finished one only where the two are the
// same frame for frame: never inside an opening that sounds as the track first does.
class MakingBank final : public SoundBank {
public:
    class Finished final : public PackedTrack {
    public:
        explicit Finished(const GrowingTrack& same) : same_(same) {}
        [[nodiscard]] std::size_t frames() const override { return same_.frames(); }
        [[nodiscard]] std::unique_ptr<TrackReader> open() const override {
            ++opened;
            return same_.open();
        }
        mutable int opened = 0;

    private:
        const GrowingTrack& same_;
    };
    explicit MakingBank(std::size_t same_from) : growing(88200, same_from), finished(growing) {
        const std::vector<std::int16_t> pcm(2 * 88200, 1000);
        growing.add(pcm.data(), 88200);
    }
    const SoundData* track(std::string_view) const override { return nullptr; }
    const SoundData* sound(std::string_view) const override { return nullptr; }
    double track_seconds(std::string_view) const override { return 2; }
    const PackedTrack* packed_track(std::string_view) const override {
        if (done) return &finished;
        return &growing;
    }
    GrowingTrack growing;
    Finished finished;
    bool done = false;
};

TEST(MusicMade, TheFinishedTrackTakesOverOnlyWhereItIsTheSameAsWhatWasHeard) {
    testing::use_dummy_drivers();
    for (const std::size_t same_from : {std::size_t{0}, std::size_t{80000}}) {
        SCOPED_TRACE(same_from);
        MakingBank bank(same_from);
        double now = 0;
        SdlAudio audio(bank, true, [&] { return now; });
        if (!audio.has_device()) GTEST_SKIP() << "no card to play on";
        audio.play_music("music_menu", true);
        audio.pause_music();  // the card stays where it is, at the start
        audio.update();
        EXPECT_EQ(bank.finished.opened, 0);
        bank.done = true;
        audio.update();
        EXPECT_EQ(bank.finished.opened, same_from == 0 ? 1 : 0)
            << (same_from == 0 ? "the same from the start: it takes over at once" : "inside the opening: not yet");
        EXPECT_TRUE(audio.music_playing("music_menu"));
    }
    SDL_Quit();
}

// The game reopens the card when one is added while it has none. Reopening must not itself
// announce a card: one that is listed but will not open would then be reopened every frame.
TEST_P(MusicState, ReopeningAnnouncesNoNewCard) {
    if (!audio->has_device()) GTEST_SKIP() << "no card to reopen";
    auto output_cards_announced = [] {
        SDL_PumpEvents();
        int added = 0;
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEADDED) > 0)
            if (!e.adevice.iscapture) ++added;
        return added;
    };
    output_cards_announced();  // those found when the sound started
    audio->play_music("music_menu", true);
    audio->reopen();
    EXPECT_TRUE(audio->has_device());
    EXPECT_EQ(output_cards_announced(), 0);
    EXPECT_TRUE(audio->music_playing("music_menu"));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutDevice, MusicState, ::testing::Values(true, false),
                         [](const auto& param_info) { return param_info.param ? "dummy_device" : "silent"; });

// A sound card that cannot be opened leaves one notice and a game that runs silent, with
// the channel answering as ever; the sound library's own complaints (ALSA's, on a machine
// with no card) are not printed.
TEST(NoMixer, ADriverThatCannotOpenRunsSilent) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    const std::string kept = before ? before : "";
    for (const char* driver : {"no-such-driver", "alsa"}) {
        SCOPED_TRACE(driver);
        setenv("SDL_AUDIODRIVER", driver, 1);
        SmallBank bank;
        double now = 0;
        bool opened = false;
        ::testing::internal::CaptureStderr();
        {
            SdlAudio audio(bank, true, [&] { return now; });
            opened = audio.has_device();
            audio.play_music("music_menu", true);
            audio.play_sound("explosion", 0);
            audio.update();
            EXPECT_TRUE(audio.music_playing("music_menu"));
            if (!opened) {
                EXPECT_EQ(audio.sounding(), 0);
            }
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        SDL_Quit();
        if (opened) {
            EXPECT_STREQ(driver, "alsa") << "a driver that does not exist opened";
            continue;  // this machine has a card ALSA can open: nothing to complain of
        }
        EXPECT_EQ(said, "quorvex: no audio device, running silent\n");
    }
    if (before) setenv("SDL_AUDIODRIVER", kept.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
}

// Priorities when every voice sounds: the lowest claim at or below the new one gives way,
// the oldest first; a higher one never does.
TEST(SoundMixer, FullVoicesGiveWayByPriorityThenAge) {
    const SoundData longer = tone(1, 0.01);
    struct Row {
        const char* name;
        int fill;      // priority of the sixteen sounding voices
        int incoming;  // priority of the new one
        bool heard;
    };
    const Row rows[] = {
        {"default over defaults: the oldest gives way", 0, 0, true},
        {"ten over defaults", 0, 10, true},
        {"default never over tens", 10, 0, false},
        {"ten over tens: the oldest gives way", 10, 10, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        SoundMixer m;
        for (int i = 0; i < SoundMixer::voices; ++i) ASSERT_TRUE(m.play_sound(&longer, r.fill));
        EXPECT_EQ(m.play_sound(&longer, r.incoming), r.heard);
        EXPECT_EQ(m.sounding(), SoundMixer::voices);
    }
    // Mixed: a ten takes the one default among tens, then finds only tens.
    SoundMixer m;
    for (int i = 0; i < SoundMixer::voices; ++i) m.play_sound(&longer, i == 7 ? 0 : 10);
    EXPECT_TRUE(m.play_sound(&longer, 5)) << "the default voice gives way to a 5";
    EXPECT_FALSE(m.play_sound(&longer, 0)) << "now all are above a default";
}

TEST(SoundMixer, StackedSoundsOverMusicNeverClipAndTheMusicComesBack) {
    const SoundData music = tone(2, 0.4);
    const SoundData blast = tone(0.1, 0.7);
    SoundMixer m;
    m.play_music(&music, true);
    for (int i = 0; i < 6; ++i) m.play_sound(&blast, 0);
    std::vector<std::int16_t> out(2 * 44100);
    m.mix(out.data(), 44100);
    int peak = 0;
    for (const auto s : out) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_LT(peak, 32767 * 0.95) << "0.4 + 6 x 0.7 would be far past full scale";
    EXPECT_GT(peak, 32767 * 0.8) << "limited, not silenced";
    EXPECT_NEAR(out[out.size() - 2], 0.4 * 32767, 2) << "a second later the music is back at its level";
}

TEST(SoundMixer, LoopWrapsOnTheSampleAndAPieceOnceEnds) {
    SoundData ramp;
    for (int i = 0; i < 100; ++i) ramp.samples.insert(ramp.samples.end(), 2, static_cast<std::int16_t>(i * 10));
    SoundMixer m;
    m.play_music(&ramp, true, 250);  // 2.5 times round
    std::vector<std::int16_t> out(2 * 100);
    m.mix(out.data(), 100);
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(out[2 * 49], 990);
    EXPECT_EQ(out[2 * 50], 0) << "straight on from the end to the start";
    m.play_music(&ramp, false, 60);
    m.mix(out.data(), 100);
    EXPECT_EQ(out[2 * 39], 990);
    EXPECT_EQ(out[2 * 40], 0);
    EXPECT_EQ(m.music(), nullptr) << "played once, it is over";
    m.play_music(&ramp, false, 100);
    EXPECT_EQ(m.music(), nullptr) << "started past its end: nothing plays";
}

// A track that stops, pauses or resumes in the middle of a wave glides there in a few
// milliseconds instead of jumping: the jump is a click. Paused, it holds its place.
TEST(SoundMixer, MusicStopsPausesResumesAndIsPickedUpWithoutAClick) {
    const SoundData music = tone(2, 0.4);  // a steady level: any jump in it is all click
    SoundMixer m;
    int last = 0;
    // The largest step between one output sample and the next over `frames` more frames.
    auto largest_step = [&](std::size_t frames) {
        std::vector<std::int16_t> out(2 * frames);
        m.mix(out.data(), frames);
        int step = 0;
        for (std::size_t f = 0; f < frames; ++f) {
            step = std::max(step, std::abs(out[2 * f] - last));
            last = out[2 * f];
        }
        return step;
    };
    const int gentle = 32767 / 100;
    const int level = static_cast<int>(0.4 * 32767);
    m.play_music(&music, true, 3000, true);
    EXPECT_LT(largest_step(2000), gentle) << "picked up mid-track";
    EXPECT_NEAR(last, level, 2);
    m.set_music_paused(true);
    EXPECT_LT(largest_step(2000), gentle) << "pause";
    EXPECT_EQ(last, 0);
    const std::size_t held = m.music_frame();
    largest_step(2000);
    EXPECT_EQ(m.music_frame(), held) << "paused, it holds its place";
    m.set_music_paused(false);
    EXPECT_LT(largest_step(2000), gentle) << "resume";
    EXPECT_NEAR(last, level, 2);
    m.stop_music();
    EXPECT_EQ(m.music(), nullptr);
    EXPECT_LT(largest_step(2000), gentle) << "stop";
    EXPECT_EQ(last, 0);
    // Stopped while paused and silent: nothing comes back to glide out.
    m.play_music(&music, true);
    m.set_music_paused(true, true);
    m.stop_music();
    EXPECT_EQ(largest_step(2000), 0);
}

// The card takes a buffer at a time, longer than the gap between two frames' sounds. A sound
// starts as far into the next buffer as it was asked for after the last one, so sounds asked
// for a frame apart are heard a frame apart, not bunched onto the buffers' edges.
TEST(SoundMixer, ASoundStartsAsFarIntoTheMixAsItWasAskedFor) {
    const SoundData blip = tone(0.001, 0.5);  // 44 frames
    SoundMixer m;
    m.play_sound(&blip, 10, 0);
    m.play_sound(&blip, 10, 600);
    std::vector<std::int16_t> out(2 * 1024);
    m.mix(out.data(), 1024);
    auto heard = [&](std::size_t f) { return out[2 * f] != 0; };
    EXPECT_TRUE(heard(0));
    EXPECT_TRUE(heard(43));
    EXPECT_FALSE(heard(44));
    EXPECT_FALSE(heard(599)) << "not before its time";
    EXPECT_TRUE(heard(600));
    EXPECT_TRUE(heard(643));
    EXPECT_FALSE(heard(644));
    EXPECT_EQ(m.sounding(), 0) << "both over within the buffer";
}

}  // namespace
}  // namespace quorvex
