#pragma once
// One music channel and sound effects. Tracks and sounds are named; a sound bank (the
// game's synthesizer, handed over by the program) makes them, the platform plays them.
#include <string>
#include <string_view>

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

}  // namespace quorvex
