#pragma once
// One music channel and sound effects. Tracks and sounds are named; a sound bank (the
// game's synthesizer, handed over by the program) makes them, the platform plays them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

class Audio {
public:
    virtual ~Audio() = default;
    virtual void play_music(std::string_view track, bool loop) = 0;
    virtual void stop_music() = 0;
    virtual void pause_music() = 0;
    virtual void resume_music() = 0;
    [[nodiscard]] virtual bool music_playing(std::string_view track) const = 0;
    [[nodiscard]] virtual bool music_paused() const = 0;
    // Each play is a new instance; a higher priority may take a channel from a lower one.
    virtual void play_sound(std::string_view sound, int priority = 0) = 0;
};

// 16-bit PCM, interleaved, `channels` samples per frame.
struct SoundData {
    std::vector<std::int16_t> samples;
    int rate = 44100;
    int channels = 2;

    [[nodiscard]] std::size_t frames() const {
        return samples.size() / static_cast<std::size_t>(channels > 0 ? channels : 1);
    }
    [[nodiscard]] double seconds() const {
        return rate > 0 ? static_cast<double>(frames()) / rate : 0;
    }
};

// Where the platform gets the PCM of a name. It may be made while the game already runs
// (a track asked for early is simply not there yet); it may be asked from any thread.
class SoundBank {
public:
    virtual ~SoundBank() = default;
    // Null while it is being made, and for good for a name it has not got or could not make.
    [[nodiscard]] virtual const SoundData* track(std::string_view name) const = 0;
    [[nodiscard]] virtual const SoundData* sound(std::string_view name) const = 0;
    // How long a track runs, known before it is made; 0 for a name it has not got.
    [[nodiscard]] virtual double track_seconds(std::string_view name) const = 0;
};

}  // namespace quorvex
