#pragma once
// The run controller: starts a run, counts the chain window down and draws the HUD. The
// three modes' controllers are this one class with their own `RunRules`.
#include "core/world.h"

namespace quorvex {

struct RunRules {
    Mode mode;                         // its save keys are the mode table's
    void (*start_run)(RunState& run);  // the run-wide fields this mode sets at run start
    bool counts_chaintimer;            // a mode with bombs closes its chain window
    bool chain_popup;                  // and shows "CHAIN" for a chain blast
};

// What Endless and Rush set at run start, the part they share.
void start_bomb_run(RunState& run);

class RunController : public Instance {
public:
    void create() override;  // run start
    void step() override;
    void before_draw() override;  // the pop-ups' growth and fade, and their starts
    void draw(Canvas& canvas) const override;

    Num newhs = 0;       // 0 not beaten yet, 1 just beaten, 2 "HIGH SCORE" started
    Num timer = 0;       // frames left of "HIGH SCORE"
    Num chaintimer = 0;  // frames left of "CHAIN" (not the chain window)
    Num scaling = 0;     // one size and one opacity for both pop-ups
    Num setalpha = 0;
    // "HIGH SCORE" takes up a chain's restart of the shared pair one frame late: in the frame
    // a chain starts under it, it shows at the size and opacity it had before, kept here;
    // both are 0 in every other frame.
    Num highscorescaling = 0;
    Num highscorealpha = 0;

protected:
    // `best` and `plays` are the mode's own fields, named as that mode names them.
    RunController(const RunRules& rules, Num& best, Num& plays)
        : rules_(rules), best_(best), plays_(plays) {}

    // A mode's own work in the step, before the new-best test.
    virtual void mode_step() {}
    // A mode's own HUD items, drawn over the pause overlay and under the pop-ups.
    virtual void draw_mode_hud(Canvas& /*canvas*/) const {}

private:
    void draw_hud(Canvas& canvas) const;
    void draw_pause(Canvas& canvas) const;
    void draw_popups(Canvas& canvas) const;

    const RunRules& rules_;
    Num& best_;
    Num& plays_;
};

}  // namespace quorvex
