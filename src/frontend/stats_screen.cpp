/*
 * Shows the save file's records in two columns placed around the view's centre. What comes from
 * the file is copied into fields once, in create, so drawing touches no storage; the play time
 * alone is taken anew in each step. The same step leaves for the menu on accept or back, and draw
 * builds its lines from the fields each time it runs.
 */
#include "frontend/stats_screen.h"

#include <string>

#include "art/stats_sprites.h"
#include "shared/accept.h"
#include "frontend/layout.h"
#include "shared/savefile.h"
#include "shared/mode_table.h"

namespace quorvex {

void statstext::create() {
    // The per-mode keys come from the mode table, through which the game-over code also writes its
    // bests, so a best key changed there moves both sides together. The other counters are read by
    // literal names, which must match whatever writes them.
    const ModeInfo& rush = mode_info(Mode::rush);
    const ModeInfo& endless = mode_info(Mode::endless);
    const ModeInfo& pacifism = mode_info(Mode::pacifism);
    SaveFile save(world().storage());
    rushhs = save.read(rush.best_key, 0);
    rushplays = save.read(rush.plays_key, 0);
    hscore = save.read(endless.best_key, 0);
    normplays = save.read(endless.plays_key, 0);
    pachs = save.read(pacifism.best_key, 0);
    pacplays = save.read(pacifism.plays_key, 0);
    pointseaten = save.read("pointseaten", 0);
    averagepointseaten = save.read("averagepointseaten", 0);
    enemieskilled = save.read("enemieskilled", 0);
    lifetimenorm = save.read("lifetimenorm", 0);
    lifetimepacs = save.read("lifetimepacs", 0);
    multipliers = save.read("multipliers", 0);
    bombs = save.read("bombs", 0);
}

void statstext::step() {
    // draw is const and only reads the split, so it is refreshed here.
    played = split_playtime(app().playtime);
    if (accept_pressed(*this) || back_pressed(*this)) world().goto_screen(Screen::menu);
}

namespace {

struct StatLine {
    double dx, dy;  // from the view's centre to the text's top and aligned edge
    Font font;
    std::string text;
};

}  // namespace

void statstext::draw(Canvas& canvas) const {
    canvas.sprite(sprites::statspanel, 0, 0, 80, 1, 1, 0, white, 1);
    draw_title(world(), canvas, "Stats");

    const ViewRect& v = world().view;
    const double cx = v.x + v.w / 2, cy = v.y + v.h / 2;
    // The left column reads down the three modes; the right one is the whole program's.
    const StatLine left[] = {
        {-400, -204, Font::regular, "Rush"},
        {-368, -172, Font::small, "HS: " + delimit(rushhs)},
        {-368, -148, Font::small, "Plays: " + delimit(rushplays)},
        {-400, -100, Font::regular, "Endless"},
        {-368, -68, Font::small, "HS: " + delimit(hscore)},
        {-368, -44, Font::small, "Plays: " + delimit(normplays)},
        {-400, 4, Font::regular, "Pacifism"},
        {-368, 36, Font::small, "HS: " + delimit(pachs)},
        {-368, 60, Font::small, "Plays: " + delimit(pacplays)},
        {-368, 84, Font::small, "Orbs taken: " + delimit(pointseaten)},
        // An average, not a count: it reads as the plain number it is.
        {-368, 108, Font::small, "Avg orb points: " + to_text(averagepointseaten)},
    };
    // These lines end at their offset instead of starting there: headings at 400, entries 32
    // further in at 368, mirroring the left column. The blocks begin at -100 and 4, level with
    // Endless and Pacifism. The points total is added up here from two stored counters.
    const StatLine right[] = {
        {400, -100, Font::regular, "Play Time"},
        {368, -68, Font::small, playtime_text(played)},
        {400, 4, Font::regular, "Overall"},
        {368, 36, Font::small, "Hazards killed: " + delimit(enemieskilled)},
        {368, 60, Font::small, "Bombs used: " + delimit(bombs)},
        {368, 84, Font::small, "Tot multi: X " + delimit(multipliers)},
        {368, 108, Font::small, "Tot points: " + delimit(lifetimenorm + lifetimepacs)},
    };
    for (const StatLine& l : left)
        canvas.text(l.font, cx + l.dx, cy + l.dy, l.text, Align::left, white, 1);
    for (const StatLine& l : right)
        canvas.text(l.font, cx + l.dx, cy + l.dy, l.text, Align::right, white, 1);
}

}  // namespace quorvex
