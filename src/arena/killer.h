#pragma once
// The hazard that chases the ship.
#include <cstdint>

#include "core/world.h"

namespace quorvex {

class player;

class killer final : public Instance {
public:
    // Its collision handler moves or removes only itself.
    static constexpr bool moves_only_itself = true;
    // Frames of harmless spawn-in a new hazard gives the player to see it coming.
    static constexpr int spawn_in = 45;

    void create() override;
    void begin_step() override;
    void end_of_input() override;
    void collision(Instance& other) override;
    void animation_end() override;

    Num cankill = spawn_in;  // above 0 while spawning in: harmless
    Num alphadirection = 0;  // spawn-in blink: 0 fading, 1 brightening
    Num goingup = 0;         // size wobble: 1 growing, 0 shrinking
    Num scaleamount = 0;     // size step of this frame
    Num givenpoints = 0;     // 1 once a blast has paid for it: dying, harmless
    Num died = 0;
    Num localchain = 0;      // the last blast that touched it was a chain blast

private:
    void chase(const player* ship);
    void blink();
    void wobble();
    void blasted(Num chain);
    void push_away_from(const killer& other);
    // Where it stood when frame `now`'s collisions began.
    [[nodiscard]] Num settled_x(std::uint64_t now) const { return pushframe == now ? x - pushedx : x; }
    [[nodiscard]] Num settled_y(std::uint64_t now) const { return pushframe == now ? y - pushedy : y; }

    // This frame's pushes so far, so that every push of a frame is measured from where the
    // hazards stood before any of them moved.
    Num pushedx = 0, pushedy = 0;
    std::uint64_t pushframe = 0;
    double firstx_ = 0, firsty_ = 0;  // where its first push of this frame found it
    bool paused_at_begin_ = false;  // the pause its begin step saw
};

}  // namespace quorvex
