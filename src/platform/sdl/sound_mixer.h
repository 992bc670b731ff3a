#pragma once
// The game's mixer: one music stream and a fixed number of effect voices, summed into 16-bit
// stereo with a limiter on the sum, so that a chain of blasts over the music never clips.
// When every voice sounds, a new effect takes the voice of the lowest priority at or below
// its own (the oldest of those); a higher priority never gives way to a lower one.
// It knows nothing of devices: the platform calls `mix` from its audio thread, under a lock.
#include <array>
#include <cstdint>

#include "platform/sound_data.h"

namespace quorvex {

class SoundMixer {
public:
    static constexpr int voices = 16;

    // Starts `track` at `at_frame` (a loop wraps it there).
    void play_music(const SoundData* track, bool loop, std::size_t at_frame = 0);
    void stop_music() { music_ = nullptr; }
    void set_music_paused(bool paused) { music_paused_ = paused; }
    [[nodiscard]] const SoundData* music() const { return music_; }
    [[nodiscard]] std::size_t music_frame() const { return music_at_; }

    // False when every voice sounds something of a higher priority: the sound is not heard.
    bool play_sound(const SoundData* sound, int priority);
    [[nodiscard]] int sounding() const;
    // Stops every effect (the device went away: what was cut off is not picked up again).
    void stop_sounds();

    // `frames` frames of interleaved 16-bit stereo at 44.1 kHz.
    void mix(std::int16_t* out, std::size_t frames);

private:
    struct Voice {
        const SoundData* sound = nullptr;
        std::size_t at = 0;
        int priority = 0;
        std::uint64_t started = 0;
    };
    std::array<Voice, voices> voice_{};
    std::uint64_t plays_ = 0;
    const SoundData* music_ = nullptr;
    bool music_loop_ = false;
    bool music_paused_ = false;
    std::size_t music_at_ = 0;
    float gain_ = 1;  // the limiter's gain, back to 1 when the sum is quiet again
};

}  // namespace quorvex
