#pragma once
// Music and sound effects on an SDL audio device, mixed by the game's own mixer. Without a
// sound card the game runs silent but the music channel keeps exactly the state it would
// have with one; a card that comes back picks the music up where the channel is.
#include <SDL.h>

#include <set>
#include <string>

#include "platform/audio.h"
#include "platform/sound_data.h"
#include "platform/sdl/music_channel.h"
#include "platform/sdl/sound_mixer.h"

namespace quorvex {

class SdlAudio final : public Audio {
public:
    static constexpr int sound_channels = SoundMixer::voices;

    // With `use_device` false (or no device to open) it runs silent from the start.
    explicit SdlAudio(const SoundBank& bank, bool use_device = true, MusicChannel::Clock clock = {});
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

    // Once a frame: a track that was asked for before it was made starts as soon as it can
    // be heard: a loop from its beginning; a track played once, which keeps time with the
    // game, at the point the channel has reached, once it is made that far. A track heard
    // while it was made goes on, on the same frame, from the finished one.
    void update();
    [[nodiscard]] bool has_device() const { return device_ != 0; }
    // A sound card came or went: close the device and open one again, picking the music up.
    void reopen();
    // Effects sounding at this moment, and the frame of the track the card is at (0 when
    // no track is in the mixer).
    [[nodiscard]] int sounding() const;
    [[nodiscard]] std::size_t music_frame() const;

private:
    bool open_device();
    void close_device();
    void attach_music();
    static void fill(void* self, Uint8* stream, int bytes);

    const SoundBank& bank_;
    MusicChannel channel_;
    SoundMixer mixer_;
    bool use_device_;
    bool subsystem_ = false;
    SDL_AudioDeviceID device_ = 0;
    int buffer_frames_ = 0;    // frames the card asks for at a time
    double last_fill_ = 0;     // when it last asked (steady seconds; under the device's lock)
    bool attached_ = false;  // the channel's track is in the mixer
    bool heard_ = false;     // something of the current track has been in the mixer
    const SoundData* attached_data_ = nullptr;      // what the mixer plays of it
    const PackedTrack* attached_packed_ = nullptr;
    std::set<std::string, std::less<>> unknown_;  // names already reported
};

}  // namespace quorvex
