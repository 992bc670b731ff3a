// The music channel as the game sees it, with SDL's dummy sound card and with none at all:
// the two must answer the same at every step.
#include <SDL.h>
#include <gtest/gtest.h>

#include "audio/library.h"
#include "platform/sdl/sdl_audio.h"
#include "sdl_env.h"

namespace quorvex {
namespace {

class MusicState : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        testing::use_dummy_drivers();
        audio = std::make_unique<SdlAudio>(GetParam(), [this] { return now; }, sound_library);
        ASSERT_EQ(audio->has_device(), GetParam());
    }
    void TearDown() override {
        audio.reset();
        SDL_Quit();
    }
    [[nodiscard]] static double length(std::string_view track) { return find_track(track)->seconds(); }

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
    EXPECT_TRUE(audio->music_playing("music_menu"));
    if (audio->has_device()) {
        EXPECT_EQ(Mix_Playing(-1), SdlAudio::sound_channels);
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutDevice, MusicState, ::testing::Values(true, false),
                         [](const auto& param_info) { return param_info.param ? "dummy_device" : "silent"; });

TEST(SoundLibrary, EveryNameHasItsOwnStablePcm) {
    const SoundData* a = find_sound("explosion");
    const SoundData* b = find_sound("death");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a, find_sound("explosion")) << "made once, the same data after";
    EXPECT_NE(a->samples, b->samples);
    EXPECT_GT(a->seconds(), 0);
    EXPECT_EQ(a->samples.size() % static_cast<std::size_t>(a->channels), 0u);
    EXPECT_EQ(find_track(""), nullptr);
}

}  // namespace
}  // namespace quorvex
