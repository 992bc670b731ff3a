/*
 * Draws six icons as strokes, rings and discs and turns each into a button sprite through
 * icon_button. The sprite constants at the end only store their drawing function; the strokes run
 * later, when a frame is painted. By then the plate is already down and c has been picked for that
 * frame, so an icon simply draws over it. Coordinates are pixels of the plate, with y growing
 * downwards.
 */
#include <cmath>
#include <numbers>

#include "art/board_sprites.h"
#include "art/icon_button.h"
#include "art/palette.h"

namespace quorvex::sprites {

namespace {

// Angles run counter-clockwise from the right; the sine is subtracted because y grows downwards.
// With radius 6 and -20 degrees, (32, 20) gives about (37.6, 22.1).
Vec2 at_angle(Vec2 c, double r, double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    return {c.x + r * std::cos(a), c.y - r * std::sin(a)};
}

// A pen writing on a line: the name.
void setname_icon(Painter& p, Color c) {
    p.stroke({{20, 30}, {44, 30}}, false, c, 1.6, 1.5, 0.7);
    p.stroke({{26, 27}, {40, 11}, {44, 15}, {30, 31}}, true, c, 1.8, 1.5);
    p.stroke({{26, 27}, {24, 31}, {30, 31}}, false, c, 1.6, 1);
}

// The three modes, each by what it is about: the clock, the blast, the orbs.
void rush_icon(Painter& p, Color c) {
    p.ring({32, 20}, 10, c, 2, 1.5);
    p.stroke({{32, 20}, {32, 13}}, false, c, 2, 1);
    p.stroke({{32, 20}, at_angle({32, 20}, 6, -20)}, false, c, 2, 1);
    p.disc({32, 7.5}, 1.6, palette::ship_chain);
}

void endless_icon(Painter& p, Color c) {
    p.ring({32, 20}, 11, c, 2, 2);
    p.ring({32, 20}, 5.5, mix(c, palette::blast, 0.5), 1.6, 1.5);
    p.disc({32, 20}, 2, palette::bomb);
}

void pacifism_icon(Painter& p, Color c) {
    // The rings climb to the right, (22, 24), (32, 20), (42, 16); the middle one keeps the pickup
    // colour in both frames.
    for (int k = 0; k < 3; ++k) p.ring({22.0 + k * 10, 24.0 - k * 4}, 3.6, k == 1 ? palette::pickup : c, 1.6, 1.5);
}

// A podium with a star: the service's own boards.
void gcscores_icon(Painter& p, Color c) {
    p.stroke({{20, 31}, {20, 23}, {27, 23}, {27, 17}, {37, 17}, {37, 26}, {44, 26}, {44, 31}}, true, c, 1.8, 1.5);
    std::vector<Vec2> star;
    // Ten corners 36 degrees apart, alternately 5 and 2.2 from the centre, make five points, the
    // first straight up at (32, 5).
    for (int k = 0; k < 10; ++k) star.push_back(at_angle({32, 10}, k % 2 == 0 ? 5 : 2.2, 90 + k * 36));
    p.stroke(star, true, palette::bomb, 1.2, 1);
}

// A door with an arrow going out of it.
void gclogout_icon(Painter& p, Color c) {
    p.stroke({{30, 10}, {20, 10}, {20, 30}, {30, 30}}, false, c, 1.8, 1.5);
    p.stroke({{25, 20}, {44, 20}}, false, c, 2, 1.5);
    p.stroke({{38, 14}, {44, 20}, {38, 26}}, false, c, 2, 1.5);
}

}  // namespace

const SpriteInfo button_setname = icon_button("button_setname", setname_icon);
const SpriteInfo button_board_rush = icon_button("button_board_rush", rush_icon);
const SpriteInfo button_board_endless = icon_button("button_board_endless", endless_icon);
const SpriteInfo button_board_pacifism = icon_button("button_board_pacifism", pacifism_icon);
const SpriteInfo button_gcscores = icon_button("button_gcscores", gcscores_icon);
const SpriteInfo button_gclogout = icon_button("button_gclogout", gclogout_icon);

}  // namespace quorvex::sprites
