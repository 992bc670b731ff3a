#include "audio/library.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>

namespace quorvex {

namespace {

// Until the real score and effects are written, every sound is a short plucked blip of its
// own pitch, so two different events are told apart by ear, and every track is silence of
// a track's length: the music channel's state (playing, paused, ended) is real, and nobody
// has to listen to a test tone on a loop.
std::uint32_t name_hash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

std::unique_ptr<SoundData> soft_tone(std::string_view name, double seconds, double level) {
    auto out = std::make_unique<SoundData>();
    const int frames = static_cast<int>(seconds * out->rate);
    const double pitch = 220.0 * std::pow(2.0, static_cast<double>(name_hash(name) % 24) / 12.0);
    out->samples.resize(static_cast<std::size_t>(frames) * 2);
    const double fade = 0.02 * out->rate;  // short fades so a loop seam does not click
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / out->rate;
        // A quick attack, then a fall: a pluck, not a beep.
        const double env = std::min({1.0, i / fade, (frames - i) / fade}) * std::exp(-t * 18.0);
        const double v = level * env * std::sin(2 * std::numbers::pi * pitch * t * (1.0 - 0.15 * t));
        const auto s = static_cast<std::int16_t>(std::lround(v * 32767));
        out->samples[static_cast<std::size_t>(i) * 2] = s;
        out->samples[static_cast<std::size_t>(i) * 2 + 1] = s;
    }
    return out;
}

const SoundData* lookup(std::map<std::string, std::unique_ptr<SoundData>, std::less<>>& cache,
                        std::string_view name, double seconds, double level) {
    if (name.empty()) return nullptr;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(std::string(name), soft_tone(name, seconds, level)).first;
    return it->second.get();
}

}  // namespace

const SoundData* find_track(std::string_view name) {
    static std::map<std::string, std::unique_ptr<SoundData>, std::less<>> tracks;
    return lookup(tracks, name, 4.0, 0.0);
}

const SoundData* find_sound(std::string_view name) {
    static std::map<std::string, std::unique_ptr<SoundData>, std::less<>> sounds;
    return lookup(sounds, name, 0.15, 0.15);
}

}  // namespace quorvex
