#pragma once
// The game's music and sound effects as PCM, made by code the first time they are asked for.
// The platform turns them into whatever its mixer plays; the game only ever names them.
#include <string_view>

#include "platform/sound_data.h"

namespace quorvex {

// The same pointer for the same name for the life of the program; null for an unknown name.
const SoundData* find_track(std::string_view name);
const SoundData* find_sound(std::string_view name);

// The whole library as a platform's mixer asks for it.
inline constexpr SoundBank sound_library{find_track, find_sound};

}  // namespace quorvex
