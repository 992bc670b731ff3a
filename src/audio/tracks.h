#pragma once
// The game's four pieces of music and its nine sound effects, written as code.
#include "audio/song.h"

namespace quorvex {

[[nodiscard]] Song menu_song();
[[nodiscard]] Song endless_song();
[[nodiscard]] Song rush_song();
[[nodiscard]] Song pacifism_song();

// The effect of that name as PCM; empty for a name the game has no effect for.
[[nodiscard]] SoundData render_effect(std::string_view name);

}  // namespace quorvex
