#pragma once
// The SDL tests run without a screen or a sound card: SDL's dummy drivers stand in,
// unless the environment already chose others.
#include <cstdlib>

namespace quorvex::testing {

inline void use_dummy_drivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

}  // namespace quorvex::testing
