#pragma once
// The scrolling layered backgrounds of the arenas, the main menu and the stats screen.
// Layer 3 is the nebula, 0 to 2 the star layers (0 the nearest), 4 the arena's own.
#include "core/world.h"

namespace quorvex {

// One horizontal row of copies of a layer image, from left of the screen's edge to past
// the view's right edge, so that any x offset scrolls it without a seam.
void tile_row(World& world, Canvas& canvas, const SpriteInfo& image, Num x, Num y);

// Depth of every background: behind all the rest.
inline constexpr int background_depth = 100000;

class bgcontroller final : public Instance {
public:
    void create() override;
    void draw(Canvas& canvas) const override;
};

class bgcontrollermenu final : public Instance {
public:
    void create() override;
    void step() override;
    void draw(Canvas& canvas) const override;

    Num hspeed = 0;
    Num vspeed1 = 0, vspeed2 = 0, vspeed3 = 0;
    Num nebhspd = 0, nebvspd = 0;
    Num goinguph = 0, goingupv = 0;
};

// Still star layers over a nebula that sways slowly on both axes.
class SwayingField : public Instance {
public:
    void create() override;
    void step() override;
    void draw(Canvas& canvas) const override;

    Num nebhspd = 0, nebvspd = 0;
    Num goinguph = 0, goingupv = 0;
};

// Stays from one front-end screen to the next, so that its sway runs on; an arena ends it.
class bgcontrollerstats final : public SwayingField {
public:
    void create() override;
    void step() override;
    void end_step() override;
};

// The result screens' field: the same sway, without the quit keys, so that an Escape
// pressed at the end of a run never closes the game on the player's score.
class bgcontrollerresults final : public SwayingField {};

}  // namespace quorvex
