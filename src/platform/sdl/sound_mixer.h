#pragma once
// The game's mixer: one music stream and a fixed number of effect voices, summed into 16-bit
// stereo with a limiter on the sum, so that a chain of blasts over the music never clips.
// When every voice sounds, a new effect takes the voice of the lowest priority at or below
// its own (the oldest of those); a higher priority never gives way to a lower one.
// It knows nothing of devices: the platform calls `mix` from its audio thread, under a lock.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound_data.h"

namespace quorvex {

class SoundMixer {
public:
    static constexpr int voices = 16;

    // Starts `track` at `at_frame` (a loop wraps it there), at once or, when it is picked up
    // in its middle, rising from silence over a few milliseconds.
    void play_music(const SoundData* track, bool loop, std::size_t at_frame = 0, bool fade_in = false);
    // The same for a packed track: a playback of its own is opened and read as it goes.
    void play_music(const PackedTrack* track, bool loop, std::size_t at_frame = 0, bool fade_in = false);
    // The track goes out over a few milliseconds, so it ends without a click wherever it
    // stood; a new track may start meanwhile.
    void stop_music();
    // Pausing and resuming glide the same way, unless `at_once` (nothing has been heard yet).
    void set_music_paused(bool paused, bool at_once = false);
    [[nodiscard]] const SoundData* music() const { return music_.data; }
    [[nodiscard]] bool music_on() const { return music_.on(); }
    [[nodiscard]] std::size_t music_frame() const { return music_.at; }

    // False when every voice sounds something of a higher priority: the sound is not heard.
    // It starts `delay` frames into the next mix, so that sounds asked for between two mixes
    // keep the spacing at which they were asked for.
    bool play_sound(const SoundData* sound, int priority, std::size_t delay = 0);
    [[nodiscard]] int sounding() const;
    // Stops every effect and a track on its way out (the device went away: what was cut off
    // is not picked up again).
    void stop_sounds();

    // `frames` frames of interleaved 16-bit stereo at 44.1 kHz.
    void mix(std::int16_t* out, std::size_t frames);

private:
    struct Voice {
        const SoundData* sound = nullptr;
        std::size_t at = 0;
        std::size_t delay = 0;  // frames of silence before it starts
        int priority = 0;
        std::uint64_t started = 0;
    };
    std::array<Voice, voices> voice_{};
    std::uint64_t plays_ = 0;
    struct Track {
        const SoundData* data = nullptr;
        // Or a packed track, read a piece at a time into `piece`, which holds frames from
        // `piece_at` on.
        std::unique_ptr<TrackReader> reader;
        std::size_t frames = 0;
        std::vector<std::int16_t> piece;
        std::size_t piece_at = 0;
        bool loop = false;
        std::size_t at = 0;
        float level = 1;  // the glide's gain, towards 1 playing and 0 paused

        [[nodiscard]] bool on() const { return data || reader; }
        void off() {
            data = nullptr;
            reader.reset();
        }
        // Adds the next frame at the track's level and moves on; the glide moves `toward`.
        void add(float& l, float& r, float toward);
        // The frame `at` of a packed track as two samples.
        const std::int16_t* packed_frame();
    };
    Track music_;
    bool music_paused_ = false;
    Track outgoing_;  // a stopped track gliding out
    float gain_ = 1;  // the limiter's gain, back to 1 when the sum is quiet again
};

}  // namespace quorvex
