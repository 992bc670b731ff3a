#pragma once
// What follows a ship: trail pieces outside the chain window, afterimages inside it, and
// the two small controllers that colour the trail and pick the side of its first piece.
//
// Every trail in the game (the arena's, the menu ship's, the help examples', the fly-by's)
// is the same piece (shared/trailpiece.h) with a different `TrailStyle`; every afterimage is the same copy of a
// ship with a different `AfterimageStyle`. A new kind is a style and a three-line class.
#include "core/world.h"
#include "shared/trailpiece.h"

namespace quorvex {

// The arena ship's trail.
class trail final : public TrailPiece {
public:
    static const TrailStyle style;
    explicit trail(Num heading) : TrailPiece(style, heading) {}
};

// The afterimage pattern: a still copy of a ship, fading faster as its window closes.
struct AfterimageStyle {
    Num (*window)(const Instance& self);  // frames left of the window it belongs to
    bool follows_arena_ship;  // observes the pause and fades out with the ship's death
};

class Afterimage : public Instance {
public:
    void create() override;
    void step() override;

protected:
    Afterimage(const AfterimageStyle& style, const Instance& ship);

private:
    const AfterimageStyle& style_;
};

// The arena ship's afterimage, left in the chain window.
class ghostplayer final : public Afterimage {
public:
    static const AfterimageStyle style;
    explicit ghostplayer(const Instance& ship) : Afterimage(style, ship) {}
};

// The trail-colour controller of an arena.
class trailcontroller final : public Instance {
public:
    void create() override;
    void step() override;

    Num goingup = 0;  // 1 while `hue` rises
};

// Makes every arena's first trail piece leave to the right.
class trailcontrol final : public Instance {
public:
    void create() override { app().leftright = 0; }
};

}  // namespace quorvex
