#pragma once
// Draws the lines that the ship cannot cross, so the player sees where the arena ends.
#include "core/world.h"

namespace quorvex {

class arenaborder final : public Instance {
public:
    void create() override { depth = 50; }
    void draw(Canvas& canvas) const override;
};

}  // namespace quorvex
