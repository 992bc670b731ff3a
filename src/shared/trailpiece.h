#pragma once
// The trail-piece pattern: every trail in the game (the arena's, the menu ship's, the help
// examples', the fly-by's) is this one piece with a different `TrailStyle`, and every
// colour-cycling controller turns the trail colour the same way.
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

// One turn of the trail colour: `hue` climbs by 3 to 255 and falls by 3 to 0, round and
// round, a full cycle in 170 frames. Every colour-cycling controller turns it this way.
void cycle_hue(Num& hue, Num& goingup);

}  // namespace quorvex
