#include "video/offline_audio.h"

#include <cmath>

namespace quorvex {

OfflineAudio::OfflineAudio(const SoundBank& bank)
    : bank_(bank), channel_([this] { return seconds_mixed(); }) {}

double OfflineAudio::seconds_mixed() const { return static_cast<double>(mixed_) / rate; }

void OfflineAudio::play_music(std::string_view track, bool loop) {
    channel_.play(track, loop, bank_.track_seconds(track));
    // Everything is made before the first step, so a track starts from its first sample.
    if (const SoundData* data = bank_.track(track)) mixer_.play_music(data, loop);
    else if (const PackedTrack* packed = bank_.packed_track(track)) mixer_.play_music(packed, loop);
    else mixer_.stop_music();
}

void OfflineAudio::stop_music() {
    channel_.stop();
    mixer_.stop_music();
}

void OfflineAudio::pause_music() {
    channel_.pause();
    mixer_.set_music_paused(channel_.paused());
}

void OfflineAudio::resume_music() {
    channel_.resume();
    mixer_.set_music_paused(channel_.paused());
}

bool OfflineAudio::music_playing(std::string_view track) const { return channel_.playing(track); }

bool OfflineAudio::music_paused() const { return channel_.paused(); }

void OfflineAudio::play_sound(std::string_view sound, int priority) {
    // Asked for during the step, heard from the start of the step's sound.
    mixer_.play_sound(bank_.sound(sound), priority);
}

void OfflineAudio::mix_step(std::vector<std::int16_t>& out) {
    const std::size_t at = out.size();
    out.resize(at + 2 * frames_per_step);
    mixer_.mix(out.data() + at, frames_per_step);
    mixed_ += frames_per_step;
}

}  // namespace quorvex
