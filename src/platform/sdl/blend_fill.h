#pragma once
// A see-through rectangle blended into 32-bit XRGB pixels (SDL_PIXELFORMAT_RGB888), to the
// bit as SDL's software renderer blends it, but a row at a time in code the compiler can
// vectorise: SDL's own loop takes a pixel at a time, and the arena's translucent field,
// drawn over the whole window every frame, was most of a frame's drawing.
#include <SDL.h>

#include <cstdint>

#include "platform/canvas.h"

namespace quorvex {

// Blends colour `c` at opacity `a` (0-255) over `area` of a surface whose rows are
// `pitch` bytes apart; `area` must lie inside it.
void blend_fill_xrgb(void* pixels, int pitch, const SDL_Rect& area, Color c, std::uint8_t a);

}  // namespace quorvex
