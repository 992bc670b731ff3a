#include "platform/sdl/sound_mixer.h"

#include <algorithm>
#include <cmath>

namespace quorvex {

namespace {

// The limiter holds the sum's peak at this part of full scale and lets go over about a
// tenth of a second.
constexpr float ceiling = 0.93f;
constexpr float release_per_frame = 1.0f / (0.1f * 44100);
// Music that stops, pauses or resumes glides there over about 6 ms: a cut mid-wave clicks.
constexpr float glide_per_frame = 1.0f / 256;

float sample(const SoundData& d, std::size_t frame, int channel) {
    const auto ch = static_cast<std::size_t>(d.channels);
    return d.samples[frame * ch + static_cast<std::size_t>(std::min(channel, d.channels - 1))] / 32768.0f;
}

}  // namespace

// Frames of a packed track unpacked at a time: a few milliseconds, so a piece costs the
// audio thread little and holds little.
constexpr std::size_t piece_frames = 1024;

void SoundMixer::play_music(const SoundData* track, bool loop, std::size_t at_frame, bool fade_in) {
    music_ = Track{};
    music_.data = track && !track->samples.empty() ? track : nullptr;
    music_.loop = loop;
    music_.level = fade_in ? 0.0f : 1.0f;
    music_paused_ = false;
    if (!music_.data) return;
    const std::size_t n = music_.data->frames();
    music_.at = loop ? at_frame % n : at_frame;
    if (music_.at >= n) music_.data = nullptr;  // a piece played once that is already over
}

void SoundMixer::play_music(const PackedTrack* track, bool loop, std::size_t at_frame, bool fade_in) {
    music_ = Track{};
    music_.loop = loop;
    music_.level = fade_in ? 0.0f : 1.0f;
    music_paused_ = false;
    if (!track || track->frames() == 0) return;
    music_.frames = track->frames();
    music_.at = loop ? at_frame % music_.frames : at_frame;
    if (music_.at >= music_.frames) return;  // a piece played once that is already over
    music_.reader = track->open();
    music_.piece.resize(piece_frames * 2);
    if (music_.reader && music_.reader->seek(music_.at)) music_.piece_at = music_.at;
    else music_.reader.reset();
    music_.piece.resize(music_.reader ? 2 * music_.reader->read(music_.piece.data(), piece_frames) : 0);
}

void SoundMixer::stop_music() {
    if (music_.on() && music_.level > 0) outgoing_ = std::move(music_);
    music_.off();
}

const std::int16_t* SoundMixer::Track::packed_frame() {
    static constexpr std::int16_t silence[2] = {0, 0};
    if (at < piece_at || at >= piece_at + piece.size() / 2) {
        // Played on in order the next piece follows; after a loop it starts again from 0.
        if (at != piece_at + piece.size() / 2 && !reader->seek(at)) return silence;
        piece_at = at;
        piece.resize(piece_frames * 2);
        piece.resize(2 * reader->read(piece.data(), piece_frames));
        if (piece.empty()) return silence;
    }
    return piece.data() + 2 * (at - piece_at);
}

void SoundMixer::set_music_paused(bool paused, bool at_once) {
    music_paused_ = paused;
    if (at_once) music_.level = paused ? 0.0f : 1.0f;
}

void SoundMixer::Track::add(float& l, float& r, float toward) {
    if (!on() || (toward == 0 && level == 0)) return;  // paused and silent: it holds its place
    if (reader && at >= reader->made()) return;  // not made this far yet: it waits there, silent
    if (data) {
        l += level * sample(*data, at, 0);
        r += level * sample(*data, at, 1);
    } else {
        const std::int16_t* f = packed_frame();
        l += level * (f[0] / 32768.0f);
        r += level * (f[1] / 32768.0f);
    }
    level = toward > level ? std::min(toward, level + glide_per_frame) : std::max(toward, level - glide_per_frame);
    if (++at >= (data ? data->frames() : frames)) {
        if (loop) at = 0;
        else off();
    }
}

bool SoundMixer::play_sound(const SoundData* sound, int priority, std::size_t delay) {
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
    *chosen = Voice{sound, 0, delay, priority, ++plays_};
    return true;
}

int SoundMixer::sounding() const {
    return static_cast<int>(std::count_if(voice_.begin(), voice_.end(), [](const Voice& v) { return v.sound; }));
}

void SoundMixer::stop_sounds() {
    for (Voice& v : voice_) v.sound = nullptr;
    outgoing_.off();
}

void SoundMixer::mix(std::int16_t* out, std::size_t frames) {
    for (std::size_t f = 0; f < frames; ++f) {
        float l = 0, r = 0;
        music_.add(l, r, music_paused_ ? 0.0f : 1.0f);
        outgoing_.add(l, r, 0.0f);
        if (outgoing_.level == 0) outgoing_.off();
        for (Voice& v : voice_) {
            if (!v.sound) continue;
            if (v.delay > 0) {
                --v.delay;
                continue;
            }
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
