#pragma once
// How a hazard looks alive, shared by the Endless and Rush hazard and the Pacifism one.
#include "core/instance.h"

namespace quorvex {

// The spawn-in blink: from full opacity down to 0.4, then up and down between 0.4 and 0.8
// by 0.1 a frame, so a hazard that cannot hurt yet never looks solid.
inline void spawn_blink(Instance& self, Num& alphadirection) {
    if (alphadirection == 1) {
        if (self.image_alpha >= 0.8) alphadirection = 0;
        else self.image_alpha += 0.1;
    }
    if (alphadirection == 0) {
        if (self.image_alpha <= 0.4) alphadirection = 1;
        else self.image_alpha -= 0.1;
    }
}

// The size wobble: grows or shrinks by `step` a frame, turning at `low` and `high`.
inline void size_wobble(Instance& self, Num& goingup, Num step, Num low, Num high) {
    const Num by = goingup == 1 ? step : -step;
    self.image_xscale += by;
    self.image_yscale += by;
    if (self.image_xscale <= low) goingup = 1;
    if (self.image_xscale >= high) goingup = 0;
}

}  // namespace quorvex
