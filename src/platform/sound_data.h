#pragma once
// Sound as a platform's mixer takes it: PCM, and where to ask for it by name. The program
// hands its mixer the bank; the platform itself knows no sound of the game.
#include <cstdint>
#include <string_view>
#include <vector>

namespace quorvex {

struct SoundData {
    std::vector<std::int16_t> samples;  // interleaved, `channels` per frame
    int rate = 44100;
    int channels = 2;

    [[nodiscard]] double seconds() const {
        const auto frames = samples.size() / static_cast<std::size_t>(channels > 0 ? channels : 1);
        return rate > 0 ? static_cast<double>(frames) / rate : 0;
    }
};

// Looks music tracks and sound effects up by the names the game plays them by; null for
// a name it does not know. A bank with no lookups knows no name.
struct SoundBank {
    const SoundData* (*track)(std::string_view name) = nullptr;
    const SoundData* (*sound)(std::string_view name) = nullptr;

    [[nodiscard]] const SoundData* find_track(std::string_view name) const {
        return track ? track(name) : nullptr;
    }
    [[nodiscard]] const SoundData* find_sound(std::string_view name) const {
        return sound ? sound(name) : nullptr;
    }
};

}  // namespace quorvex
