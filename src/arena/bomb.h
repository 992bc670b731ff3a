#pragma once
// The ship's weapon: a drifting bomb, and the blast it becomes when the ship touches it.
#include "core/world.h"

namespace quorvex {

class bomb final : public Instance {
public:
    // Its collision handler moves or removes only itself.
    static constexpr bool moves_only_itself = true;
    static constexpr double drift = 0.2;  // path speed, pixels per frame

    void create() override;
    void step() override;
    void collision(Instance& other) override;
};

class bombexplode final : public Instance {
public:
    static constexpr int chain_window = 60;  // frames in which a new blast is a chain blast
    static constexpr double plain_scale = 5;
    static constexpr double chain_scale = 8;
    static constexpr double animation_rate = 1.5;

    void create() override;
    void step() override;
    void animation_end() override;

    Num localchain = 0;  // 1 for a chain blast
};

}  // namespace quorvex
