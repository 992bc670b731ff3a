#pragma once
// Records every run: one record per unpaused frame into the mode's last-run file, which the
// game-over screen closes and, after a new best, copies over the best-run file.
#include "core/world.h"

namespace quorvex {

// Stands right after the ship in every arena, so its step reads what the ship's step of the
// same frame left.
class replayrecorder final : public Instance {
public:
    void create() override;
    void step() override;
};

}  // namespace quorvex
