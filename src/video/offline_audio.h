#pragma once
// The game's music and effects as the game's own mixer sums them, made a step at a time
// instead of on a sound card's clock: each step's sound is the 1/30 s that follows the
// step, so a video's sound lies under its pictures sample for sample.
#include <cstdint>
#include <vector>

#include "platform/audio.h"
#include "platform/sound_data.h"
#include "platform/sdl/music_channel.h"
#include "platform/sdl/sound_mixer.h"

namespace quorvex {

class OfflineAudio final : public Audio {
public:
    static constexpr int rate = 44100;  // the mixer's: 16-bit stereo
    static constexpr int steps_per_second = 30;
    static constexpr std::size_t frames_per_step = rate / steps_per_second;

    // `bank` must hold every piece already (AudioLibrary::wait).
    explicit OfflineAudio(const SoundBank& bank);

    void play_music(std::string_view track, bool loop) override;
    void stop_music() override;
    void pause_music() override;
    void resume_music() override;
    [[nodiscard]] bool music_playing(std::string_view track) const override;
    [[nodiscard]] bool music_paused() const override;
    void play_sound(std::string_view sound, int priority) override;

    // The sound of the step just played, `frames_per_step` interleaved stereo frames added
    // to the end of `out`; the channel's clock moves on by as much.
    void mix_step(std::vector<std::int16_t>& out);
    [[nodiscard]] double seconds_mixed() const;

private:
    const SoundBank& bank_;
    std::uint64_t mixed_ = 0;  // frames mixed so far
    MusicChannel channel_;
    SoundMixer mixer_;
};

}  // namespace quorvex
