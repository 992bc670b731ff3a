#pragma once
// The text that pops up over the ship ("HIGH SCORE", "CHAIN", the milestone banners): it
// starts small and bright, and in each of its 40 frames grows a little and fades a little,
// so it reads at once and is gone before the next one matters.
#include <string_view>

#include "core/world.h"

namespace quorvex::popup {

inline constexpr int frames = 40;

// Called once per unpaused frame, whether a text shows or not.
inline void grow(Num& scaling, Num& setalpha) {
    scaling += 0.03;
    setalpha -= 0.022;
}

inline void start(Num& countdown, Num& scaling, Num& setalpha) {
    countdown = frames;
    scaling = 0.25;
    setalpha = 1;
}

// Centred on x, top edge at y, in the HUD font. A text wider than `wrap_width` unscaled
// pixels (0: never) breaks at its first space onto a line 20 unscaled pixels lower.
void draw(Canvas& canvas, std::string_view text, Num x, Num y, Num scaling, Num setalpha,
          Num wrap_width = 0);

}  // namespace quorvex::popup
