#pragma once
// The fly-by: every 360 frames a ship crosses the background after a drifting target,
// trailing exhaust in the cycling colour. It runs on through every screen, carried by
// persistence, until a `flairkiller` ends it.
#include "frontend/decorations.h"

namespace quorvex {

class flaircontrol final : public Instance {
public:
    void create() override;
    void alarm(int n) override;
    void step() override;

    Num goingup = 0;
};

class flairtarget final : public Instance {
public:
    void create() override;
    void step() override;

    Num leftright = 0;  // its own course, not the trail's side
};

class flairplayer final : public Instance {
public:
    void create() override;
    void begin_step() override;
    void alarm(int n) override;
};

class flairtrail final : public TrailPiece {
public:
    static const TrailStyle style;
    explicit flairtrail(Num heading) : TrailPiece(style, heading) {}
    void create() override;
};

class flairkiller final : public Instance {
public:
    void create() override;
};

// Where every crossing starts: the ship just off the left edge, its target far up and right.
void start_flyby(World& world);

}  // namespace quorvex
