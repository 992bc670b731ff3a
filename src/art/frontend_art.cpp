/*
 * Paints the icon buttons, menu rows, mode pictures, slider strip, preview pad and replay badge
 * from code, with no image files. Small shape helpers (arc, rounded_rect, box) return point lists,
 * which the drawing functions hand to a Painter as strokes and fills. For a button, icon_button
 * wraps a drawing function: when a frame is painted, plate lays the background and picks the
 * colour, then the icon goes on top in that colour. The other sprites name their paint function
 * directly. Nothing is drawn while the constants at the end are built; they only store sizes,
 * masks and the functions to call later.
 */
#include <cmath>
#include <numbers>
#include <string_view>
#include <utility>

#include "art/frontend_sprites.h"
#include "art/icon_button.h"
#include "art/paint.h"
#include "art/palette.h"

namespace quorvex::sprites {

namespace {

// The icon functions use fixed coordinates measured for this size, so changing it would leave them
// off centre.
constexpr int button_w = 64;
constexpr int button_h = 40;
constexpr Vec2 centre{32, 20};

constexpr Color plate_edge{70, 120, 255};
constexpr Color icon{150, 236, 255};
// Used for the strokes that cross out an "off" icon; it does not depend on the frame, so they look
// the same pressed or not.
constexpr Color muted{255, 70, 110};

double rad(double degrees) { return degrees * std::numbers::pi / 180; }

// Points along a circle from a0 to a1 degrees (counter-clockwise, y down).
std::vector<Vec2> arc(Vec2 c, double r, double a0, double a1, int steps = 24) {
    // Both ends are included, so there are steps + 1 points. If a1 is below a0 the points run
    // clockwise, and angles past 360 are fine, which lets an arc cross the right-hand side in one
    // sweep.
    std::vector<Vec2> pts;
    for (int i = 0; i <= steps; ++i) {
        const double a = rad(a0 + (a1 - a0) * i / steps);
        pts.push_back({c.x + r * std::cos(a), c.y - r * std::sin(a)});
    }
    return pts;
}

// Corners go top right, top left, bottom left, bottom right, seven points each. The straight sides
// are just the joins between one corner's last point and the next one's first, so a stroke must be
// closed to get the right-hand side. r may be at most half the shorter side, or the corners
// overlap.
std::vector<Vec2> rounded_rect(double x0, double y0, double x1, double y1, double r) {
    std::vector<Vec2> pts;
    auto corner = [&](Vec2 c, double from) {
        auto a = arc(c, r, from, from + 90, 6);
        pts.insert(pts.end(), a.begin(), a.end());
    };
    corner({x1 - r, y0 + r}, 0);
    corner({x0 + r, y0 + r}, 90);
    corner({x0 + r, y1 - r}, 180);
    corner({x1 - r, y1 - r}, 270);
    return pts;
}

// Four corners without repeating the first; the outline is completed by passing true for closed to
// stroke.
std::vector<Vec2> box(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The plate every icon button stands on: a dim outline at rest, a lit plate while pressed.
// Returns the colour the icon takes in that frame.
Color plate(Painter& p, int frame) {
    // The outline sits 2.5 pixels inside the image to leave room for the width of its stroke.
    const auto edge = rounded_rect(2.5, 2.5, button_w - 2.5, button_h - 2.5, 8);
    if (frame == 1) {
        p.fill(edge, plate_edge, 0.35);
        p.stroke(edge, true, mix(plate_edge, palette::hot, 0.45), 2, 2.5);
        return palette::hot;
    }
    // Frame 0, and whatever else is not 1, gets the resting look.
    p.fill(edge, palette::field, 0.7);
    p.stroke(edge, true, plate_edge, 1.5, 1.5, 0.8);
    return icon;
}

// ---- icons, drawn around the plate's centre (32, 20)

void arrow(Painter& p, Color c, double dir) {
    // dir is 1 or -1 and mirrors the arrow about x = 32: the tip lands at (42, 20) for 1 and at
    // (22, 20) for -1.
    p.stroke({{32 - 10 * dir, 20}, {32 + 10 * dir, 20}}, false, c, 2.4, 2);
    p.stroke({{32 + 2 * dir, 12}, {32 + 10 * dir, 20}, {32 + 2 * dir, 28}}, false, c, 2.4, 2);
}
void back_icon(Painter& p, Color c) { arrow(p, c, -1); }
void next_icon(Painter& p, Color c) { arrow(p, c, 1); }

void exit_icon(Painter& p, Color c) {
    // 125 to 415 degrees is a sweep of 290, leaving a gap of 70 centred on the top, where the
    // upright bar passes through.
    p.stroke(arc({32, 21}, 9, 125, 415), false, c, 2.4, 2);
    p.stroke({{32, 8}, {32, 19}}, false, c, 2.4, 2);
}

void settings_icon(Painter& p, Color c) {
    p.ring(centre, 6.5, c, 2.2, 1.5);
    for (int k = 0; k < 8; ++k) {
        // The half step of 22.5 degrees keeps the teeth off the horizontal and vertical. They
        // start at radius 8, just outside the ring.
        const double a = rad(k * 45 + 22.5);
        p.stroke({{32 + 8 * std::cos(a), 20 - 8 * std::sin(a)},
                  {32 + 11.5 * std::cos(a), 20 - 11.5 * std::sin(a)}},
                 false, c, 3, 1);
    }
}

void help_icon(Painter& p, Color c) {
    // Falling angles draw the hook clockwise, over the top from the left, to about (35, 20.2); the
    // added point then brings the stem back to the middle, above the dot.
    auto q = arc({32, 15}, 6, 160, -60, 16);
    q.push_back({32, 24});
    p.stroke(q, false, c, 2.4, 2);
    p.disc({32, 30}, 1.8, c);
}

void theatre_icon(Painter& p, Color c) {
    p.stroke(rounded_rect(19, 10, 45, 30, 3), true, c, 1.8, 1.5);
    // Film holes 5 apart, with the place at 32 left out above and below the play mark.
    for (double x : {22.0, 27.0, 37.0, 42.0}) {
        p.disc({x, 13}, 0.9, c);
        p.disc({x, 27}, 0.9, c);
    }
    p.fill({{29, 14.5}, {37, 20}, {29, 25.5}}, c);
}

// "Last": the run just played, a loop arrow coming round to its start.
void last_icon(Painter& p, Color c) {
    // The loop covers 270 degrees and leaves the right side open, from 330 round to 60.
    p.stroke(arc({32, 20}, 10, 60, 330), false, c, 2.4, 2);
    // The arrowhead is placed around the arc's 60 degree end, about (37, 11.3); if the arc's start
    // or radius changes, these three corners must change with it.
    p.fill({{32 + 10 * std::cos(rad(60)) + 5, 20 - 10 * std::sin(rad(60)) + 1},
            {32 + 10 * std::cos(rad(60)) - 4, 20 - 10 * std::sin(rad(60)) - 5},
            {32 + 10 * std::cos(rad(60)) - 3, 20 - 10 * std::sin(rad(60)) + 5}},
           c);
    p.fill({{29, 15}, {37, 20}, {29, 25}}, c);
}

// "Best": the record run, a crown.
void best_icon(Painter& p, Color c) {
    p.stroke({{20, 28}, {21, 13}, {27, 20}, {32, 10}, {37, 20}, {43, 13}, {44, 28}}, true, c, 2.2, 2);
    // Sits on the crown's middle peak, so it has to move with that corner.
    p.disc({32, 10}, 1.8, c);
}

void credits_icon(Painter& p, Color c) {
    std::vector<Vec2> star;
    for (int k = 0; k < 10; ++k) {
        // Centred on y = 21, not 20: the top point reaches y = 10 and the two lowest about 29.9,
        // which puts the star's height evenly about the plate's middle.
        const double r = k % 2 == 0 ? 11 : 4.6;
        const double a = rad(90 + k * 36);
        star.push_back({32 + r * std::cos(a), 21 - r * std::sin(a)});
    }
    p.stroke(star, true, c, 2, 2);
}

void rank_icon(Painter& p, Color c) {
    // The three bars share their sides at x = 28 and x = 36 and stand on y = 30; the middle one is
    // the tallest.
    p.stroke(box(20, 19, 28, 30), true, c, 1.8, 1.5);
    p.stroke(box(28, 11, 36, 30), true, c, 1.8, 1.5);
    p.stroke(box(36, 15, 44, 30), true, c, 1.8, 1.5);
    p.disc({32, 7.5}, 1.6, palette::bomb);
}

void gamecenter_icon(Painter& p, Color c) {
    p.ring({27, 16}, 5, c, 1.8, 1.5);
    p.ring({37, 16}, 5, mix(c, palette::pickup, 0.5), 1.8, 1.5);
    p.ring({32, 25}, 5, mix(c, palette::hazard, 0.5), 1.8, 1.5);
}

void reset_icon(Painter& p, Color c) {
    p.stroke(arc(centre, 9, 70, 340), false, c, 2.4, 2);
    const double a = rad(70);
    // The arc's starting point, about (35.1, 11.5). The head's three corners are set around it and
    // none of them falls on it.
    const Vec2 tip{32 + 9 * std::cos(a), 20 - 9 * std::sin(a)};
    p.fill({{tip.x - 6, tip.y - 3}, {tip.x + 2, tip.y - 5}, {tip.x - 1, tip.y + 4}}, c);
}

void note(Painter& p, Color c) {
    p.stroke({{35, 28}, {35, 10}, {42, 14}}, false, c, 2.2, 1.5);
    p.disc({31.5, 28}, 4, c);
}
// Must be drawn after the picture it crosses out, or the picture would cover it.
void slash(Painter& p) { p.stroke({{21, 31}, {43, 9}}, false, muted, 2.6, 2.5); }
void music_on_icon(Painter& p, Color c) { note(p, c); }
void music_off_icon(Painter& p, Color c) {
    // Mixed towards the field colour so the note looks dimmed; it still follows c, and so
    // brightens when pressed.
    note(p, mix(c, palette::field, 0.45));
    slash(p);
}

void speaker(Painter& p, Color c) {
    p.fill(box(20, 16, 25, 24), c);
    // The cone shares the edge x = 25 with the box, so the two fills join without a gap.
    p.fill({{25, 16}, {31, 11}, {31, 29}, {25, 24}}, c);
}
void sound_on_icon(Painter& p, Color c) {
    speaker(p, c);
    // Both waves are centred on the cone's mouth and span 90 degrees; the outer one reaches x =
    // 40.5.
    p.stroke(arc({31, 20}, 5, -45, 45, 8), false, c, 1.8, 1.5);
    p.stroke(arc({31, 20}, 9.5, -45, 45, 10), false, c, 1.8, 1.5);
}
void sound_off_icon(Painter& p, Color c) {
    speaker(p, mix(c, palette::field, 0.45));
    // The cross stands to the right of the cone, in the space the waves take in the "on" icon.
    p.stroke({{36, 15}, {44, 25}}, false, muted, 2.4, 2);
    p.stroke({{44, 15}, {36, 25}}, false, muted, 2.4, 2);
}

// A handset tipped to one side between two curved arrows.
void handset(Painter& p, Color c) {
    std::vector<Vec2> body;
    const double a = rad(-20);
    // This turn adds the sine where arc subtracts it, so with y downwards a negative angle leans
    // the body counter-clockwise: the corner (-5, -9) lands at about (24.2, 13.3).
    for (Vec2 v : {Vec2{-5, -9}, Vec2{5, -9}, Vec2{5, 9}, Vec2{-5, 9}})
        body.push_back({32 + v.x * std::cos(a) - v.y * std::sin(a), 20 + v.x * std::sin(a) + v.y * std::cos(a)});
    p.stroke(body, true, c, 2, 1.5);
    // The two curves lie opposite each other through the centre, upper left and lower right.
    p.stroke(arc(centre, 14, 130, 160, 6), false, c, 1.6, 1);
    p.stroke(arc(centre, 14, -50, -20, 6), false, c, 1.6, 1);
}
void tilt_on_icon(Painter& p, Color c) { handset(p, c); }
void tilt_off_icon(Painter& p, Color c) {
    handset(p, mix(c, palette::field, 0.45));
    slash(p);
}

// A window inside the display: the bigger the window, the more of the display it fills.
void window_icon(Painter& p, Color c, double w, double h) {
    // The display is 28 x 18; a window passed in must be smaller than that to stay inside it.
    p.stroke(box(18, 11, 46, 29), true, mix(c, palette::field, 0.55), 1.4, 0);
    // Centred on the plate: 10 x 6 covers x 27 to 37 and y 17 to 23.
    p.stroke(box(32 - w / 2, 20 - h / 2, 32 + w / 2, 20 + h / 2), true, c, 2, 1.5);
}
void small_icon(Painter& p, Color c) { window_icon(p, c, 10, 6); }
void medium_icon(Painter& p, Color c) { window_icon(p, c, 16, 9); }
void large_icon(Painter& p, Color c) { window_icon(p, c, 22, 13); }
void full_icon(Painter& p, Color c) {
    // Four corner brackets made from one shape: the signs mirror it, and the arms always run back
    // towards the centre, 6 across and 4 up or down.
    for (double sx : {-1.0, 1.0})
        for (double sy : {-1.0, 1.0}) {
            const double x = 32 + 13 * sx, y = 20 + 8 * sy;
            p.stroke({{x - 6 * sx, y}, {x, y}, {x, y - 4 * sy}}, false, c, 2.2, 1.5);
        }
}

// ---- the menu's entry plates

SpriteInfo row(std::string name, int height) {
    constexpr int width = 300;
    // The mask covers the whole plate, although at rest little more than the chevron is painted.
    return SpriteInfo{std::move(name), 2, width, height, 0, 0, Mask::box(0, 0, width, height),
                      [height](Pixmap& pm, int frame) {
                          Painter p(pm);
                          // The chevron is centred from the height, so both row sizes share this
                          // code: height 38 puts it at y 13 to 25, height 26 at 7 to 19.
                          const double mid = height / 2.0;
                          if (frame == 1) {
                              p.fill(rounded_rect(1, 1, width - 1, height - 1, 6), plate_edge, 0.28);
                              p.stroke({{4, 3}, {4, height - 3.0}}, false, palette::hot, 2.4, 3);
                          }
                          const Color c = frame == 1 ? palette::hot : mix(icon, palette::field, 0.3);
                          p.stroke({{14, mid - 6}, {21, mid}, {14, mid + 6}}, false, c, 2.2, 2);
                      }};
}

// ---- mode pictures

constexpr double pic_w = 160, pic_h = 100;

// Call this before drawing the picture itself: its fill is nearly solid and would dim whatever is
// already there. Pressing changes only the border's weight, not its colour.
void frame_of(Painter& p, Color c, int frame) {
    const auto edge = rounded_rect(2, 2, pic_w - 2, pic_h - 2, 10);
    p.fill(edge, palette::field, 0.85);
    p.stroke(edge, true, c, frame == 1 ? 2.4 : 1.6, frame == 1 ? 4 : 2.5);
}

// angle is in degrees, counter-clockwise from pointing right. With angle 35 at (50, 52) the nose,
// 12 ahead, lands at about (59.8, 45.1). s scales the shape and halo but not the line width.
void small_ship(Painter& p, Vec2 at, double angle, double s = 1) {
    const double a = rad(angle);
    auto put = [&](double dx, double dy) {
        return Vec2{at.x + s * (dx * std::cos(a) + dy * std::sin(a)),
                    at.y + s * (-dx * std::sin(a) + dy * std::cos(a))};
    };
    p.halo(at, 14 * s, palette::ship, 0.25);
    p.stroke({put(12, 0), put(-9, -9), put(-4, 0), put(-9, 9)}, true, palette::ship, 2, 3);
}

void hazard(Painter& p, Vec2 at, double s = 1) {
    // Only the radius scales: s = 0.7 gives 4.2 with the same line width, so small hazards look
    // bolder.
    p.stroke(regular_polygon(at, 6 * s, 4, 45), true, palette::hazard, 1.8, 2.5);
}

void trail(Painter& p, Vec2 from, Vec2 to, Color c) {
    for (int k = 0; k < 8; ++k) {
        // t runs from 0 to 0.875, so dots grow and brighten towards the end but stop an eighth
        // short of it. From (14, 78) to (42, 58) the last one is at (38.5, 60.5), behind the ship.
        const double t = k / 8.0;
        p.disc({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, 1.2 + t, c, 0.2 + 0.5 * t);
    }
}

void paint_rush(Pixmap& pm, int frame) {
    Painter p(pm);
    frame_of(p, palette::ship_chain, frame);
    // The clock that runs the mode, its hand near the end.
    p.ring({112, 50}, 26, palette::ship_chain, 2.4, 3);
    for (int k = 0; k < 12; ++k) {
        const double a = rad(k * 30);
        p.disc({112 + 21 * std::cos(a), 50 - 21 * std::sin(a)}, 1.1, palette::ship_chain, 0.8);
    }
    p.stroke({{112, 50}, {112, 32}}, false, palette::hot, 2, 1.5);
    p.stroke({{112, 50}, {124, 56}}, false, palette::ship_chain, 2, 1.5);
    // The shaded slice runs from twelve back to ten o'clock: its outer corners lie 24 from the
    // centre at 90, 120 and 150 degrees, joined by straight lines just inside the ring.
    p.fill({{112, 50}, {112, 26}, {100, 29.2}, {91.2, 38}}, palette::ship_chain, 0.25);
    trail(p, {14, 78}, {42, 58}, palette::ship);
    // The heading of 35 degrees follows the trail, which climbs 20 over 28.
    small_ship(p, {50, 52}, 35);
    hazard(p, {30, 26});
    hazard(p, {70, 82}, 0.8);
    hazard(p, {146, 86}, 0.7);
}

void paint_endless(Pixmap& pm, int frame) {
    Painter p(pm);
    frame_of(p, palette::ship, frame);
    // A chain going off: the blast rings and the hazards caught at their edge.
    p.halo({104, 48}, 34, palette::blast, 0.35);
    // The three hazards below lie 34 to 41 from this centre, a little outside the ring's radius of
    // 28.
    p.ring({104, 48}, 28, palette::blast, 2.4, 4);
    p.ring({104, 48}, 16, palette::bomb, 1.6, 2.5, 0.8);
    p.disc({58, 30}, 5, palette::bomb);
    p.ring({58, 30}, 8, palette::bomb, 1.2, 2, 0.7);
    hazard(p, {128, 24});
    hazard(p, {138, 70});
    hazard(p, {82, 80});
    // Both pickups are about 16 from the blast's centre, which places them on the inner ring.
    for (Vec2 m : {Vec2{118, 40}, Vec2{96, 62}})
        p.stroke(regular_polygon(m, 3, 3, 90), true, palette::pickup, 1.4, 2);
    trail(p, {10, 86}, {30, 70}, palette::ship);
    small_ship(p, {36, 64}, 40);
}

void paint_pacifism(Pixmap& pm, int frame) {
    Painter p(pm);
    frame_of(p, palette::pickup, frame);
    // No bombs: a run of orbs to fly through, hazards drifting around them.
    for (int k = 0; k < 4; ++k) {
        // The orbs run from (74, 50) to (140, 32), rising 6 for every 22 across, about 15 degrees;
        // the ship's angle below matches that.
        const Vec2 at{74 + k * 22.0, 50 - k * 6.0};
        p.halo(at, 10, palette::pickup, 0.35);
        p.ring(at, 5, palette::pickup, 1.8, 2.5);
    }
    hazard(p, {92, 22});
    hazard(p, {146, 70});
    hazard(p, {60, 82}, 0.8);
    hazard(p, {116, 84}, 0.7);
    trail(p, {10, 70}, {32, 58}, palette::pickup);
    small_ship(p, {42, 54}, 15);
}

// ---- slider and preview pad

void paint_wall_strip(Pixmap& pm, int) {
    Painter p(pm);
    const double w = pm.width;
    // The radius is half the band's height of 16, so the ends are half circles.
    p.fill(rounded_rect(1, 8, w - 1, 24, 8), palette::field, 0.9);
    p.stroke(rounded_rect(1, 8, w - 1, 24, 8), true, palette::border, 1.6, 2);
    p.stroke({{8, 16}, {w - 8, 16}}, false, mix(palette::border, palette::hot, 0.3), 1.2, 1.5);
    // Marks at the quarters, leaving out the ends: 48, 96 and 144 for a width of 192.
    for (int k = 1; k < 4; ++k) p.disc({w * k / 4, 16}, 1.6, palette::border);
}

void paint_padbase(Pixmap& pm, int) {
    Painter p(pm);
    p.halo({64, 64}, 62, palette::ship, 0.12);
    p.ring({64, 64}, 58, palette::ship, 2.2, 4, 0.85);
    p.ring({64, 64}, 30, palette::ship, 1, 1.5, 0.35);
    for (int k = 0; k < 4; ++k) {
        // Four ticks at right, top, left and bottom, from radius 46 to 52, so they stay inside the
        // outer ring at 58.
        const double a = rad(k * 90);
        p.stroke({{64 + 46 * std::cos(a), 64 - 46 * std::sin(a)}, {64 + 52 * std::cos(a), 64 - 52 * std::sin(a)}},
                 false, palette::ship, 2, 1.5, 0.7);
    }
}

void paint_padtop(Pixmap& pm, int) {
    Painter p(pm);
    p.halo({32, 32}, 30, palette::ship, 0.35);
    p.disc({32, 32}, 22, mix(palette::ship, palette::field, 0.55));
    // Drawn on the disc's own radius, after it, so the line covers the disc's edge.
    p.ring({32, 32}, 22, palette::ship, 2.4, 3);
    p.disc({32, 32}, 6, mix(palette::ship, palette::hot, 0.6));
}

// Capital letters of line strokes, 10 x 16, for the words painted into images.
void letter(Painter& p, char ch, double x, double y, Color c) {
    // u and v are measured from the letter's top-left corner, with v growing downwards to 16 at
    // the foot.
    auto at = [x, y](double u, double v) { return Vec2{x + u, y + v}; };
    auto line = [&](std::vector<Vec2> pts) { p.stroke(pts, false, c, 2, 2.5); };
    switch (ch) {
        case 'R':
            line({at(0, 16), at(0, 0), at(7, 0), at(10, 3), at(10, 5), at(7, 8), at(0, 8)});
            // The leg starts on the bowl's lower edge; without it the shape would be the same as
            // P.
            line({at(5, 8), at(10, 16)});
            break;
        case 'E':
            line({at(10, 0), at(0, 0), at(0, 16), at(10, 16)});
            line({at(0, 8), at(8, 8)});
            break;
        case 'P': line({at(0, 16), at(0, 0), at(7, 0), at(10, 3), at(10, 5), at(7, 8), at(0, 8)}); break;
        case 'L': line({at(0, 0), at(0, 16), at(10, 16)}); break;
        case 'A':
            line({at(0, 16), at(5, 0), at(10, 16)});
            line({at(2, 10), at(8, 10)});
            break;
        case 'Y':
            line({at(0, 0), at(5, 8), at(10, 0)});
            line({at(5, 8), at(5, 16)});
            break;
        // A letter without a case paints nothing and raises no error, so a new word needs its
        // missing letters added here first.
        default: break;
    }
}

// The playback overlay: a play mark and the word REPLAY on a dark plate, 192 x 44, origin at
// the top of its centre line.
void paint_replay_badge(Pixmap& pm, int) {
    Painter p(pm);
    const auto plate_shape = rounded_rect(2.5, 2.5, 189.5, 41.5, 10);
    p.fill(plate_shape, palette::field, 0.75);
    p.stroke(plate_shape, true, palette::hazard, 1.8, 2.5);
    p.fill({{22, 12}, {38, 22}, {22, 32}}, palette::hazard);
    // Letters are 10 wide and 20 apart, so the six start at 56 to 156 and end at 166, inside the
    // plate. At y = 14 they run to 30, centred on 22 like the play mark.
    double x = 56;
    for (const char ch : std::string_view("REPLAY")) {
        letter(p, ch, x, 14, palette::hot);
        x += 20;
    }
}

}  // namespace

// Constants in board_art.cpp call this too, perhaps before this file's own are built, so what it
// reads outside the lambda should stay constexpr. draw_icon is captured by copy because painting
// happens after this call has returned.
SpriteInfo icon_button(std::string name, IconPaint draw_icon) {
    return SpriteInfo{std::move(name), 2, button_w, button_h, 0, 0,
                      Mask::box(0, 0, button_w, button_h), [draw_icon](Pixmap& pm, int frame) {
                          Painter p(pm);
                          const Color c = plate(p, frame);
                          // The icon is told its colour but not the frame, so its shape is the
                          // same pressed or at rest.
                          draw_icon(p, c);
                      }};
}

const SpriteInfo button_back = icon_button("button_back", back_icon);
const SpriteInfo button_next = icon_button("button_next", next_icon);
const SpriteInfo button_exit = icon_button("button_exit", exit_icon);
const SpriteInfo button_settings = icon_button("button_settings", settings_icon);
const SpriteInfo button_help = icon_button("button_help", help_icon);
const SpriteInfo button_theatre = icon_button("button_theatre", theatre_icon);
const SpriteInfo button_credits = icon_button("button_credits", credits_icon);
const SpriteInfo button_rank = icon_button("button_rank", rank_icon);
const SpriteInfo button_gamecenter = icon_button("button_gamecenter", gamecenter_icon);
const SpriteInfo button_reset = icon_button("button_reset", reset_icon);
const SpriteInfo button_last = icon_button("button_last", last_icon);
const SpriteInfo button_best = icon_button("button_best", best_icon);
// The origin is at x = 96, half the width, and the mask is measured from it, hence -96 to 96.
const SpriteInfo replay_badge{"replay_badge", 1, 192, 44, 96, 0, Mask::box(-96, 0, 96, 44), paint_replay_badge};
const SpriteInfo music_on = icon_button("music_on", music_on_icon);
const SpriteInfo music_off = icon_button("music_off", music_off_icon);
const SpriteInfo sound_on = icon_button("sound_on", sound_on_icon);
const SpriteInfo sound_off = icon_button("sound_off", sound_off_icon);
const SpriteInfo tilt_on = icon_button("tilt_on", tilt_on_icon);
const SpriteInfo tilt_off = icon_button("tilt_off", tilt_off_icon);
const SpriteInfo size_640x360 = icon_button("size_640x360", small_icon);
const SpriteInfo size_854x480 = icon_button("size_854x480", medium_icon);
const SpriteInfo size_1280x720 = icon_button("size_1280x720", large_icon);
const SpriteInfo size_fullscreen = icon_button("size_fullscreen", full_icon);

const SpriteInfo row_large = row("row_large", 38);
const SpriteInfo row_regular = row("row_regular", 26);

// The size is written out again here, while frame_of takes its border from pic_w and pic_h; change
// them together, along with the masks.
const SpriteInfo rush_picture{"rush_picture", 2, 160, 100, 0, 0, Mask::box(0, 0, 160, 100), paint_rush};
const SpriteInfo endless_picture{"endless_picture", 2, 160, 100, 0, 0, Mask::box(0, 0, 160, 100), paint_endless};
const SpriteInfo pacifism_picture{"pacifism_picture", 2, 160, 100, 0, 0, Mask::box(0, 0, 160, 100), paint_pacifism};

// The mask takes the full height of 32, reaching 8 pixels above and below the painted band.
const SpriteInfo wall_strip{"wall_strip", 1, 192, 32, 0, 0, Mask::box(0, 0, 192, 32), paint_wall_strip};
// The origin is the centre of the pad, and the mask's radius of 60 lies just beyond the ring at
// 58.
const SpriteInfo preview_padbase{"preview_padbase", 1, 128, 128, 64, 64, Mask::circle(60), paint_padbase};
// The mask goes slightly past the disc's radius of 22 but leaves out the outer part of the halo,
// which reaches 30.
const SpriteInfo preview_padtop{"preview_padtop", 1, 64, 64, 32, 32, Mask::circle(24), paint_padtop};

}  // namespace quorvex::sprites
