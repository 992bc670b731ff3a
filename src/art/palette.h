/*
 * Compile-time colours shared by the painters, which also blend them through mix for in-between
 * shades; being inline, they can be included in several source files without link clashes.
 */
#pragma once
// The game's colours: neon on a near-black field.
#include "platform/canvas.h"

namespace quorvex::palette {

inline constexpr Color field{6, 7, 18};
inline constexpr Color ship{64, 232, 255};
inline constexpr Color ship_chain{255, 196, 64};
inline constexpr Color hazard{255, 52, 120};
inline constexpr Color hazard_spawn{130, 90, 170};
inline constexpr Color bomb{255, 236, 90};
inline constexpr Color blast{255, 140, 40};
inline constexpr Color pickup{120, 255, 120};
inline constexpr Color border{60, 110, 255};
inline constexpr Color hot{255, 255, 255};

}  // namespace quorvex::palette
