#pragma once
// The result screens: one game-over controller per mode, all built from one pattern, the
// score tally that counts the run's score up, and the flair that marks a new best.
#include "core/world.h"
#include "shared/mode_table.h"

namespace quorvex {

class menu;  // the back button

// The pattern of the three game-over controllers. A tap on the back button is the
// button's business, not a tap to play again; `backbutton` names its kind.
class GameOverController : public Instance {
public:
    explicit GameOverController(const ModeInfo& m, KindId back = kind_of<menu>())
        : mode(m), backbutton(back) {}
    void create() override;
    void step() override;
    void mouse_pressed() override;
    void draw(Canvas& canvas) const override;

    const ModeInfo& mode;
    const KindId backbutton;
    Num setnewhs = 0;

private:
    void keep_records();
    void keep_best_replay_and_post();
    // The first press finishes a running tally; once it is done, a press plays again.
    [[nodiscard]] bool finish_tally();
    void accept();
};

class gameover final : public GameOverController {
public:
    gameover() : GameOverController(mode_info(Mode::endless)) {}
};
class rushgameover final : public GameOverController {
public:
    rushgameover() : GameOverController(mode_info(Mode::rush)) {}
};
class pacgameover final : public GameOverController {
public:
    pacgameover() : GameOverController(mode_info(Mode::pacifism)) {}
};

// How far the tally moves in one frame when `gap` is still to count; 0 once it is done.
[[nodiscard]] Num tally_step(Num gap);

class scorecounter final : public Instance {
public:
    void step() override;

    Num displayedscore = 0;
    Num newhsanim = 0;
};

class newhighscore final : public Instance {
public:
    void create() override;
    void step() override;

    Num playsound = 0;
};

}  // namespace quorvex
