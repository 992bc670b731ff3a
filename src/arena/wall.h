#pragma once
// The solid walls of the Pacifism arena, and the bounce that keeps its hazards inside them.
#include "core/world.h"

namespace quorvex {

// A straight wall from (x, y) to (x2, y2). It faces the side a quarter turn clockwise (as
// seen on screen) from its run, and everything behind its face is solid: walls listed
// clockwise around an area enclose it.
class wall final : public Instance {
public:
    wall(Num to_x, Num to_y) : x2(to_x), y2(to_y) {}
    void create() override;
    void draw(Canvas& canvas) const override;

    Num x2, y2;
    Num angle = 0;  // the direction of its run, which is the surface a bounce mirrors in
    // The run as a unit vector in screen coordinates, and its length: worked out once, as
    // every hazard asks every wall in every frame.
    double run_x = 1, run_y = 0, length = 0;
};

// The walls of the Pacifism arena: just outside the ship's border lines, so the hazards
// bounce within the area the ship covers and the player sees every bounce.
void build_pacifism_walls(World& w);

// Turns `self` off every wall that a circle of `radius` would enter by moving `pace` pixels
// along its direction: the angle of incidence equals the angle of reflection. Only motion
// into a wall's face turns, so a hazard that stands in a wall already is never turned back
// into it, and one that has somehow got behind a wall is sent back out.
void bounce_off_walls(World& w, Instance& self, Num pace, Num radius);

}  // namespace quorvex
