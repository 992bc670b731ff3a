/*
 * Finds the milestone range the multiplier stands in, starts one shared popup animation the first
 * time a range is seen, and draws its text by the ship. before_draw ages and starts the animation;
 * draw only reads the result.
 */
#include "modes/banners.h"

#include "arena/player.h"
#include "modes/popup.h"

namespace quorvex {

// Drawn with the HUD, after the run controller, so a banner is never dimmed by the pause.
constexpr int banner_depth = -100;

const MilestoneBanner::Milestone MilestoneBanner::milestones[12] = {
    {20, "x 20", &MilestoneBanner::x20},       {50, "x 50", &MilestoneBanner::x50},
    {100, "x 100", &MilestoneBanner::x100},    {150, "x 150", &MilestoneBanner::x150},
    {200, "x 200", &MilestoneBanner::x200},    {250, "x 250", &MilestoneBanner::x250},
    {300, "x 300", &MilestoneBanner::x300},    {400, "x 400", &MilestoneBanner::x400},
    {500, "x 500", &MilestoneBanner::x500},    {700, "x 700", &MilestoneBanner::x700},
    {900, "x 900", &MilestoneBanner::x900},    {1000, "x 1,000", &MilestoneBanner::x1000},
};

const MilestoneBanner::Milestone* MilestoneBanner::milestone_for(Num multiplier) {
    const Milestone* found = nullptr;
    // There is no early exit and the last match wins, so the table must stay in rising order: 120
    // passes 20, 50 and 100 and gives "x 100".
    for (const Milestone& m : milestones)
        if (multiplier >= m.from) found = &m;
    return found;
}

void MilestoneBanner::create() { depth = banner_depth; }

void MilestoneBanner::before_draw() {
    // Ageing comes before the start below, so a new banner loses no frame on the one that starts
    // it.
    if (!run().pause.on()) {
        timer -= 1;
        popup::grow(scaling, setalpha);
    }
    const Milestone* m = milestone_for(run().multiplier);
    if (!m) return;
    // Only the current range is flagged: a jump from 40 to 120 marks x100 and leaves x50 unset.
    Num& shown = this->*(m->flag);
    if (!shown.on()) {
        shown = 1;
        popup::start(timer, scaling, setalpha);
    }
}

void MilestoneBanner::draw(Canvas& canvas) const {
    const Milestone* m = milestone_for(run().multiplier);
    if (!m) return;
    const player* ship = world().first<player>();
    if (timer > 0 && ship)
        popup::draw(canvas, m->text, ship->x, ship->y + below_ship_, scaling, setalpha, 200);
}

}  // namespace quorvex
