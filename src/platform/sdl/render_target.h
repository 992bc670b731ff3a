#pragma once
// What the canvas draws into: a renderer, the size of its output and, where the canvas may
// write them itself, the pixels. The game's window is one; a picture in memory with no
// window at all (the video writer's) is another.
#include <SDL.h>

namespace quorvex {

class RenderTarget {
public:
    virtual ~RenderTarget() = default;
    [[nodiscard]] virtual SDL_Renderer* renderer() const = 0;
    // The pixel format of the output, which pictures made ahead are kept in.
    [[nodiscard]] virtual Uint32 pixel_format() const = 0;
    // The output in pixels (larger than a window's size on a high-DPI screen).
    virtual void output_size(int& w, int& h) const = 0;
    // The output's pixels, once the renderer has landed what it queued; null where the
    // renderer keeps them out of reach (a graphics card's).
    [[nodiscard]] virtual SDL_Surface* pixels() = 0;
};

}  // namespace quorvex
