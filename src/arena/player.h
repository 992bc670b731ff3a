#pragma once
// The ship.
#include <array>

#include "arena/walk.h"
#include "core/world.h"
#include "shared/replay_record.h"

namespace quorvex {

class player final : public Instance {
public:
    // Its collision handler moves or removes only itself.
    static constexpr bool moves_only_itself = true;
    static constexpr int history = 16;

    void create() override;
    void begin_step() override;
    void no_key() override;
    void key_released(Key k) override;
    void mouse_held() override;
    void mouse_pressed() override;
    void end_of_input() override;
    void step() override;
    void collision(Instance& other) override;
    void end_step() override;

    Num died = 0;
    Num dietimer = 90;
    Num touched = 0;
    Num ghost = 0;
    Num xval = 0, yval = 0;
    std::array<Num, history> xPos{};
    std::array<Num, history> yPos{};
    // 1 from the frame in which the replay being played gave a record no run can make.
    Num refusedrecord = 0;

    // Where the arena's border lines stand, from its centre.
    static constexpr double border_x = 400;
    static constexpr double border_y = 224;

private:
    void go_to_gameover();
    void border_rule();
    // The border rule on a motion, at the ship's place now.
    void bound_by_border(Direction& d, Num& s) const;
    // Whether this frame's record is one the ship's step can leave here: a speed the
    // steering can give, a direction read as the game keeps it, and the motion the border
    // rule leaves as it is; and a walk one step on from the last.
    [[nodiscard]] bool makeable(const ReplayRecord& r) const;
    void read_replay_record();
    void stick_steering();
    void keyboard_steering();
    void die(bool always_stop_music);
    void follow_with_view();

    ReplayRecord playback_;  // this frame's record, while a replay plays
};

}  // namespace quorvex
