#pragma once
// Prepared pictures (ARGB8888, straight alpha) copied into 32-bit XRGB pixels
// (SDL_PIXELFORMAT_RGB888) to the bit as SDL's software renderer copies a texture of the
// same pixels, top byte included, but four pixels at a time. SDL's own blitters take a
// pixel at a time, and a tinted or faded copy goes through its slowest, generic one: in a
// crowded arena those copies were most of a frame.
#include <SDL.h>

#include <cstdint>

#include "platform/canvas.h"

namespace quorvex {

// Where a picture's pixels are read from: `pixels` is its top-left, rows `pitch` pixels apart.
struct SourcePixels {
    const std::uint32_t* pixels = nullptr;
    int pitch = 0;
};

// Every pixel of `area` of the destination (rows `pitch` bytes apart) takes the source's
// pixel as it is, as SDL copies a solid picture in the screen's own format.
void copy_pixels_xrgb(void* pixels, int pitch, const SDL_Rect& area, SourcePixels src);

// The source blended over `area` by its own alpha, as SDL blends an untinted picture at
// full opacity: what is clear is left alone, what is solid replaces what lies below.
void blend_pixels_xrgb(void* pixels, int pitch, const SDL_Rect& area, SourcePixels src);

// The source tinted by `tint`, faded by `alpha` (0-255) and blended over `area`, as SDL
// blends a picture with a colour or alpha modulation.
void blend_tinted_pixels_xrgb(void* pixels, int pitch, const SDL_Rect& area, SourcePixels src, Color tint,
                              std::uint8_t alpha);

}  // namespace quorvex
