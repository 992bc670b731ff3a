#include "modes/gameover.h"

#include "shared/accept.h"

#include "art/background_sprites.h"
#include "shared/screenflash.h"
#include "shared/savefile.h"
#include "shared/board.h"

namespace quorvex {

namespace {

scorecounter* tally(World& w) { return w.first<scorecounter>(); }

}  // namespace

void GameOverController::create() {
    world().audio().stop_music();
    run().oldhighscore = 0;
    setnewhs = 0;
    // Someone else's run, watched from the board, is no record of the player's, whatever it
    // scored: it is stored as no best, and so nothing is copied or posted either.
    if (!watching_board_entry(app())) keep_records();
    // Closing the replay here is what completes the last-run file before it is copied.
    app().replay.close();
    if (setnewhs.on() && !app().replaying.on()) keep_best_replay_and_post();
}

// A replay that beats the best still counts as a best: its score is the recorded run's.
void GameOverController::keep_records() {
    SaveFile save(world().storage());
    const Num best = save.read(mode.best_key, 0);
    if (best < run().score) {
        run().oldhighscore = best;
        save.write(mode.best_key, run().score);
        setnewhs = 1;
    }
    if (save.read(mode.multi_key, 0) < run().multiplier) save.write(mode.multi_key, run().multiplier);
}

void GameOverController::keep_best_replay_and_post() {
    world().storage().copy(mode.lastreplay, mode.bestreplay);
    // On iOS the boards are Game Center's, and a score it cannot take now is not kept.
    if (platform() == PlatformKind::ios) {
        GameService* service = world().gameservice;
        if (service && service->available()) service->post_score(mode.name, run().score.raw());
    } else {
        update_score(world(), mode, app().playername, run().score);
    }
}

bool GameOverController::finish_tally() {
    scorecounter* t = tally(world());
    if (!t || t->displayedscore == run().score) return false;
    t->displayedscore = run().score;
    return true;
}

void GameOverController::accept() {
    if (!finish_tally()) world().goto_screen(mode.arena);
}

void GameOverController::step() {
    if (accept_pressed(*this)) accept();
    if (back_pressed(*this)) world().goto_screen(Screen::menu);
}

void GameOverController::mouse_pressed() {
    if (finish_tally()) return;
    if (world().at_point_of(backbutton, world().mouse_x(), world().mouse_y())) return;
    world().goto_screen(mode.arena);
}

void GameOverController::draw(Canvas& canvas) const {
    const ViewRect& v = world().view;
    const double cx = v.x + v.w / 2;
    const double mid = v.y + v.h / 2;
    const scorecounter* t = tally(world());
    canvas.text(Font::small, cx, mid - 40, mode.title, Align::center, white, 1);
    canvas.text(Font::regular, cx, mid - 12, "GAME OVER", Align::center, white, 1);
    canvas.text(Font::regular, cx, mid + 46, "SCORE", Align::center, white, 1);
    canvas.text(Font::large, cx, mid + 80, delimit(t ? t->displayedscore : Num(0)), Align::center,
                white, 1);
}

Num tally_step(Num gap) {
    if (gap > 1000000) return 250000;
    if (gap > 100000) return 50000;
    if (gap > 10000) return 5000;
    if (gap > 1000) return 500;
    if (gap > 100) return 50;
    if (gap > 10) return 10;
    if (gap > 0) return 1;
    return 0;
}

void scorecounter::step() {
    const Num score = run().score;
    // The tick starts anew on every frame of the count.
    if (displayedscore != score && !app().soundmute.on()) world().audio().play_sound("scorecount", 10);
    displayedscore = min_num(displayedscore + tally_step(score - displayedscore), score);
    if (run().oldhighscore > 0 && displayedscore > run().oldhighscore && !newhsanim.on()) {
        world().create<newhighscore>(688, 384);
        world().create<screenflash>(0, 0);
        newhsanim = 1;
    }
}

void newhighscore::create() {
    sprite_index = &sprites::newhighscore;
    image_speed = 0;
    image_xscale = 5;
    image_yscale = 5;
    depth = -10;
}

// It slams in from five times its size; the fanfare waits until it has landed.
void newhighscore::step() {
    if (image_xscale > 1) {
        image_xscale -= 0.5;
        image_yscale -= 0.5;
    } else if (!playsound.on()) {
        if (!app().soundmute.on()) world().audio().play_sound("newhighscore", 10);
        playsound = 1;
    }
}

}  // namespace quorvex
