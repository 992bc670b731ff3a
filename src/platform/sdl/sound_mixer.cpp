#include "platform/sdl/sound_mixer.h"

#include <algorithm>
#include <cmath>

namespace quorvex {

namespace {

// The limiter holds the sum's peak at this part of full scale and lets go over about a
// tenth of a second.
constexpr float ceiling = 0.93f;
constexpr float release_per_frame = 1.0f / (0.1f * 44100);

float sample(const SoundData& d, std::size_t frame, int channel) {
    const auto ch = static_cast<std::size_t>(d.channels);
    return d.samples[frame * ch + static_cast<std::size_t>(std::min(channel, d.channels - 1))] / 32768.0f;
}

}  // namespace

void SoundMixer::play_music(const SoundData* track, bool loop, std::size_t at_frame) {
    music_ = track && !track->samples.empty() ? track : nullptr;
    music_loop_ = loop;
    music_paused_ = false;
    music_at_ = 0;
    if (!music_) return;
    const std::size_t n = music_->frames();
    music_at_ = loop ? at_frame % n : at_frame;
    if (music_at_ >= n) music_ = nullptr;  // a piece played once that is already over
}

bool SoundMixer::play_sound(const SoundData* sound, int priority) {
    if (!sound || sound->samples.empty()) return false;
    Voice* chosen = nullptr;
    for (Voice& v : voice_)
        if (!v.sound) {
            chosen = &v;
            break;
        }
    if (!chosen) {
        for (Voice& v : voice_) {
            if (v.priority > priority) continue;
            if (!chosen || v.priority < chosen->priority ||
                (v.priority == chosen->priority && v.started < chosen->started))
                chosen = &v;
        }
    }
    if (!chosen) return false;
    *chosen = Voice{sound, 0, priority, ++plays_};
    return true;
}

int SoundMixer::sounding() const {
    return static_cast<int>(std::count_if(voice_.begin(), voice_.end(), [](const Voice& v) { return v.sound; }));
}

void SoundMixer::stop_sounds() {
    for (Voice& v : voice_) v.sound = nullptr;
}

void SoundMixer::mix(std::int16_t* out, std::size_t frames) {
    for (std::size_t f = 0; f < frames; ++f) {
        float l = 0, r = 0;
        if (music_ && !music_paused_) {
            l += sample(*music_, music_at_, 0);
            r += sample(*music_, music_at_, 1);
            if (++music_at_ >= music_->frames()) {
                if (music_loop_) music_at_ = 0;
                else music_ = nullptr;
            }
        }
        for (Voice& v : voice_) {
            if (!v.sound) continue;
            l += sample(*v.sound, v.at, 0);
            r += sample(*v.sound, v.at, 1);
            if (++v.at >= v.sound->frames()) v.sound = nullptr;
        }
        // Instant attack, so no sample ever passes the ceiling; a slow release, so the
        // music comes back up smoothly after a blast.
        const float peak = std::max(std::abs(l), std::abs(r)) * gain_;
        if (peak > ceiling) gain_ *= ceiling / peak;
        else gain_ = std::min(1.0f, gain_ + release_per_frame);
        out[2 * f] = static_cast<std::int16_t>(std::lround(std::clamp(l * gain_, -1.0f, 1.0f) * 32767));
        out[2 * f + 1] = static_cast<std::int16_t>(std::lround(std::clamp(r * gain_, -1.0f, 1.0f) * 32767));
    }
}

}  // namespace quorvex
