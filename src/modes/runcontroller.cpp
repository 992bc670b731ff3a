/*
 * Carries a run from its start to its HUD; what differs between modes comes from `RunRules` and
 * two virtual hooks. `create` resets the run state and loads the records, `step` notices a beaten
 * best, `before_draw` turns that or a chain into a pop-up start, and `draw` only paints. Both
 * pop-ups share one size and opacity, so starting one restarts the other's look.
 */
#include "modes/runcontroller.h"

#include "arena/player.h"
#include "art/hud_sprites.h"
#include "modes/popup.h"
#include "shared/mode_table.h"
#include "shared/savefile.h"

namespace quorvex {

// The HUD lies over everything in the arena, so the pause overlay dims all of it.
constexpr int hud_depth = -100;

void start_bomb_run(RunState& run) {
    run.pause = 0;
    run.multiplier = 1;
    run.score = 0;
    run.chaintimer = 0;
    run.chained = 0;
}

void RunController::create() {
    depth = hud_depth;
    run().mode = rules_.mode;
    rules_.start_run(run());
    newhs = 0;
    timer = 0;
    chaintimer = 0;
    scaling = 0;
    setalpha = 0;

    const ModeInfo& mode = mode_info(rules_.mode);
    SaveFile save(world().storage());
    // Read here and not in the constructor: `best_` and `plays_` refer to fields of the derived
    // class, whose initialisers run after this base is built and would set them back to 0.
    best_ = save.read(mode.best_key, 0);
    plays_ = save.read(mode.plays_key, 0);
    // Watching a replay is not playing.
    if (!app().replaying.on()) {
        plays_ += 1;
        save.write(mode.plays_key, plays_);
    }
}

void RunController::step() {
    mode_step();
    // A tied score is no new best, and `newhs` leaving 0 keeps the sound to once a run.
    if (run().score > best_ && newhs == 0) {
        newhs = 1;
        if (!app().soundmute.on()) world().audio().play_sound("newhighscore", 10);
    }
    if (rules_.counts_chaintimer && !run().pause.on()) run().chaintimer -= 1;
}

void RunController::before_draw() {
    if (!run().pause.on()) {
        // Growth comes before the starts below, so a pop-up's first frame shows at exactly 0.25
        // and 1. Undisturbed, its 40th and last shows at 1.42 and 0.142, with the timer at 1.
        timer -= 1;
        chaintimer -= 1;
        popup::grow(scaling, setalpha);
    }
    if (newhs == 1) {
        popup::start(timer, scaling, setalpha);
        newhs = 2;
    }
    highscorescaling = 0;
    highscorealpha = 0;
    if (!rules_.chain_popup) return;
    if (run().chained == 1) {
        // A chain starting with `timer` at 30 leaves "HIGH SCORE" at 0.55 and 0.78 for this frame;
        // in the next it follows the restarted pair, at 0.28 and 0.978.
        if (timer > 0) {
            highscorescaling = scaling;
            highscorealpha = setalpha;
        }
        popup::start(chaintimer, scaling, setalpha);
        run().chained = 0;
    }
}

void RunController::draw(Canvas& canvas) const {
    draw_hud(canvas);
    if (run().pause.on()) draw_pause(canvas);
    draw_mode_hud(canvas);
    draw_popups(canvas);
}

void RunController::draw_hud(Canvas& canvas) const {
    if (canvas.discards_everything()) return;  // a headless run: figures that nobody reads
    const ViewRect& v = world().view;
    canvas.text(Font::hud, v.x + 40, v.y + 8, "x " + delimit(run().multiplier), Align::left,
                white, 1);
    canvas.sprite(sprites::multipliericon, 0, v.x + 20, v.y + 29, 1, 1, 0, white, 1);
    canvas.text(Font::hud, v.x + v.w / 2, v.y + v.h - 50, delimit(run().score), Align::center,
                white, 1);
    canvas.text(Font::hud, v.x + v.w - 16, v.y + 8, "HS: " + delimit(best_), Align::right,
                white, 1);
}

void RunController::draw_pause(Canvas& canvas) const {
    const ViewRect& v = world().view;
    canvas.rect(0, 0, world().room_width.raw(), world().room_height.raw(), black, 0.5, false);
    canvas.sprite(sprites::pausebanner, 0, v.x + v.w / 2, v.y + v.h / 3.25, 1, 1, 0, white, 0.6);
    canvas.text(Font::hud, v.x + v.w / 2, v.y + v.h / 1.5, "A = MENU", Align::center, white, 0.5);
}

void RunController::draw_popups(Canvas& canvas) const {
    const player* ship = world().first<player>();
    if (!ship) return;
    if (timer > 0) {
        // 0 can stand for no restart, since a running pop-up's scaling is at least 0.25.
        const bool restarted_under_it = highscorescaling != 0;
        popup::draw(canvas, "HIGH SCORE", ship->x, ship->y - 64, restarted_under_it ? highscorescaling : scaling,
                    restarted_under_it ? highscorealpha : setalpha);
    }
    if (rules_.chain_popup && chaintimer > 0) popup::draw(canvas, "CHAIN", ship->x, ship->y - 64, scaling, setalpha);
}

}  // namespace quorvex
