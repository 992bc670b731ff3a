#pragma once
// What follows a ship: trail pieces outside the chain window, afterimages inside it, and
// the two small controllers that colour the trail and pick the side of its first piece.
//
// Every trail in the game (the arena's, the menu ship's, the help examples', the fly-by's)
// is the same piece with a different `TrailStyle`; every afterimage is the same copy of a
// ship with a different `AfterimageStyle`. A new kind is a style and a three-line class.
#include "core/world.h"

namespace quorvex {

struct TrailStyle {
    enum class Leave : unsigned char {
        alternate_sides,  // 90 degrees to the right, then to the left, through `leftright`
        out_of_tail,      // straight back from the ship's nose; `leftright` is left alone
    };
    enum class Push : unsigned char { in_step, in_end_step };

    const SpriteInfo* sprite = nullptr;
    Num hidden_steps = 3;  // `timer` at creation: steps before the piece shows
    Num start_speed = 0;
    Num speed_change = 0;  // added once per frame, by the handler that `push` names
    Push push = Push::in_end_step;
    Num turn = 0;          // degrees, one way or the other with even odds, every end step
    Leave leave = Leave::alternate_sides;
    bool observes_pause = true;
};

// The trail-piece pattern. `heading` is the image angle of the ship that leaves it.
class TrailPiece : public Instance {
public:
    void create() override;
    void step() override;
    void end_step() override;

    Num timer = 0;       // steps left before the piece shows
    Num setvisible = 0;  // 1 once it has shown
    Num savedspeed = 0;  // the speed parked during a pause
    Num justpaused = 0;  // 1 while the speed is parked

protected:
    TrailPiece(const TrailStyle& style, Num heading) : style_(style), heading_(heading) {}

private:
    [[nodiscard]] bool frozen() const { return style_.observes_pause && run().pause.on(); }
    const TrailStyle& style_;
    Num heading_;
};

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

// One turn of the trail colour: `hue` climbs by 3 to 255 and falls by 3 to 0, round and
// round, a full cycle in 170 frames. Every colour-cycling controller turns it this way.
void cycle_hue(Num& hue, Num& goingup);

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
