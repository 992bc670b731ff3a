#pragma once
// The game's music and sound effects as PCM, made by code the first time they are asked for.
// The platform turns them into whatever its mixer plays; the game only ever names them.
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

// The same pointer for the same name for the life of the program; null for an unknown name.
const SoundData* find_track(std::string_view name);
const SoundData* find_sound(std::string_view name);

}  // namespace quorvex
