#pragma once
// Music and sound effects through SDL_mixer. Without a sound card the game runs silent
// but the music channel keeps exactly the state it would have with one.
#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/sound_data.h"
#include "platform/sdl/music_channel.h"

namespace quorvex {

class SdlAudio final : public Audio {
public:
    static constexpr int sound_channels = 16;

    // With `use_device` false (or no device to open) it runs silent from the start. `bank`
    // holds the PCM of every track and sound the game names; the program hands it over.
    explicit SdlAudio(bool use_device = true, MusicChannel::Clock clock = {}, SoundBank bank = {});
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void play_music(std::string_view track, bool loop) override;
    void stop_music() override;
    void pause_music() override;
    void resume_music() override;
    [[nodiscard]] bool music_playing(std::string_view track) const override;
    [[nodiscard]] bool music_paused() const override;
    void play_sound(std::string_view sound, int priority = 0) override;

    [[nodiscard]] bool has_device() const { return open_; }
    // A sound card came or went: close what is open and try again, picking the music up.
    void reopen();

private:
    bool open_device();
    void close_device();
    Mix_Music* music_for(const std::string& track);
    Mix_Chunk* chunk_for(const std::string& sound);

    SoundBank bank_;
    MusicChannel channel_;
    bool use_device_;
    bool open_ = false;
    bool subsystem_ = false;
    std::map<std::string, std::vector<std::uint8_t>> wav_;  // Mix_Music reads these while it plays
    std::map<std::string, Mix_Music*> music_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::vector<int> priority_ = std::vector<int>(sound_channels, 0);
};

}  // namespace quorvex
