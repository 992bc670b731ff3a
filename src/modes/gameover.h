#pragma once
// The result screens: one game-over controller per mode, all built from one pattern, the
// score tally that counts the run's score up, and the flair that marks a new best.
#include <string_view>

#include "core/world.h"
#include "shared/mode_table.h"
#include "shared/scorepost.h"

namespace quorvex {

// What makes one mode's result screen its own: the mode's row of the table (its title, its
// save keys, its replay files, its Game Center board, its arena to play again in) and the
// online board's post for it.
struct ResultMode {
    const ModeInfo& info;
    void (ScorePost::*post)(std::string_view player, Num score);
};

inline constexpr ResultMode endless_result{mode_info(Mode::endless), &ScorePost::update_endscore};
inline constexpr ResultMode rush_result{mode_info(Mode::rush), &ScorePost::update_rushscore};
inline constexpr ResultMode pacifism_result{mode_info(Mode::pacifism), &ScorePost::update_pacscore};

class menu;  // the back button

// The pattern of the three game-over controllers. A tap on the back button is the
// button's business, not a tap to play again; `backbutton` names its kind.
class GameOverController : public Instance {
public:
    explicit GameOverController(const ResultMode& m, KindId back = kind_of<menu>())
        : mode(m), backbutton(back) {}
    void create() override;
    void step() override;
    void mouse_pressed() override;
    void draw(Canvas& canvas) override;

    const ResultMode& mode;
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
    gameover() : GameOverController(endless_result) {}
};
class rushgameover final : public GameOverController {
public:
    rushgameover() : GameOverController(rush_result) {}
};
class pacgameover final : public GameOverController {
public:
    pacgameover() : GameOverController(pacifism_result) {}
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
