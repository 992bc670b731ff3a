#include <cmath>
#include <numbers>

#include "art/arena_sprites.h"
#include "art/paint.h"
#include "art/palette.h"

namespace quorvex::sprites {

namespace {

constexpr double deg = std::numbers::pi / 180.0;

Vec2 around(Vec2 c, double radius, double degrees) {
    return {c.x + radius * std::cos(degrees * deg), c.y - radius * std::sin(degrees * deg)};
}

// ---- hazard

constexpr int killer_size = 40;
constexpr double killer_mid = killer_size / 2.0;
constexpr int killer_burst_frames = 6;
constexpr double killer_radius = 10;

// Armed: a solid, hot diamond with a white heart. It must read as "do not touch" even in a
// swarm, so it is the brightest, fullest shape in the arena.
void paint_killer_armed(Painter& p, Vec2 c) {
    p.halo(c, 18, palette::hazard, 0.35);
    p.fill(regular_polygon(c, killer_radius, 4, 0), mix(palette::hazard, palette::field, 0.45));
    p.stroke(regular_polygon(c, killer_radius, 4, 0), true, palette::hazard, 2.4, 3.5);
    p.stroke(regular_polygon(c, 4.2, 4, 45), true, mix(palette::hazard, palette::hot, 0.6), 1.6, 1.5);
    // A spike on the nose: the hazard faces where it is going.
    p.stroke({around(c, killer_radius, 0), around(c, killer_radius + 4, 0)}, false, palette::hazard, 1.6, 1.5);
}

// Spawning in: hollow, thin and violet, only the corners drawn. Nothing about it looks
// armed, and the blink between 0.4 and 0.8 opacity makes it flicker on top of that.
void paint_killer_spawning(Painter& p, Vec2 c) {
    p.halo(c, 14, palette::hazard_spawn, 0.18);
    const auto corners = regular_polygon(c, killer_radius, 4, 0);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vec2 k = corners[i];
        const Vec2 prev = corners[(i + 3) % 4], next = corners[(i + 1) % 4];
        auto toward = [&](Vec2 to) { return Vec2{k.x + (to.x - k.x) * 0.3, k.y + (to.y - k.y) * 0.3}; };
        p.stroke({toward(prev), k, toward(next)}, false, palette::hazard_spawn, 1.4, 2);
    }
    p.disc(c, 1.4, palette::hazard_spawn, 0.8);
}

// A burst: the diamond's four edges fly apart and fade around a short flash.
void paint_burst(Painter& p, Vec2 c, double t, Color color) {
    p.halo(c, 8 + 12 * t, mix(color, palette::hot, 0.5), 0.8 * (1 - t) * (1 - t));
    if (t < 0.3) p.disc(c, 4 * (1 - t / 0.3), palette::hot, 0.9);
    p.ring(c, 4 + 13 * t, color, 1.4, 2.5, 0.85 * (1 - t));
    const auto corners = regular_polygon(c, killer_radius, 4, 0);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Vec2 a = corners[i], b = corners[(i + 1) % 4];
        const Vec2 m{(a.x + b.x) / 2, (a.y + b.y) / 2};
        const double len = std::hypot(m.x - c.x, m.y - c.y);
        const double push = 9 * t, shrink = 1 - 0.6 * t;
        const Vec2 o{(m.x - c.x) / len * push, (m.y - c.y) / len * push};
        p.stroke({{m.x + (a.x - m.x) * shrink + o.x, m.y + (a.y - m.y) * shrink + o.y},
                  {m.x + (b.x - m.x) * shrink + o.x, m.y + (b.y - m.y) * shrink + o.y}},
                 false, color, 1.8, 2.5, 1 - 0.8 * t);
    }
}

void paint_killer(Pixmap& pm, int frame) {
    Painter p(pm);
    const Vec2 c{killer_mid, killer_mid};
    if (frame == 0) paint_killer_armed(p, c);
    else if (frame == 1) paint_killer_spawning(p, c);
    else paint_burst(p, c, (frame - 2) / double(killer_burst_frames - 1), palette::hazard);
}

constexpr Color killer_yellow_color{255, 226, 70};

void paint_killer_yellow(Pixmap& pm, int frame) {
    Painter p(pm);
    paint_burst(p, {killer_mid, killer_mid}, frame / double(killer_burst_frames - 1), killer_yellow_color);
}

// A circle a little inside the diamond's corners: fair to the player at every angle, and
// the cheapest test there is for a swarm that touches itself all the time.
Mask killer_mask() { return Mask::circle(killer_radius * 0.85); }

// ---- bomb

constexpr int bomb_size = 36;
constexpr double bomb_mid = bomb_size / 2.0;

// A round, warm, calm shape: the one thing in the arena the ship wants to touch.
void paint_bomb(Pixmap& pm, int /*frame*/) {
    Painter p(pm);
    const Vec2 c{bomb_mid, bomb_mid};
    p.halo(c, 17, palette::bomb, 0.3);
    p.stroke(regular_polygon(c, 10, 6, 90), true, palette::bomb, 2.2, 3.5);
    p.ring(c, 5.5, mix(palette::bomb, palette::blast, 0.5), 1.2, 1.5);
    p.disc(c, 2.6, palette::hot, 0.95);
}

// ---- blast

// At 1.5 frames per game frame, 22 frames last 15 game frames: half a second.
constexpr int blast_frames = 22;
constexpr int blast_size = 36;
constexpr double blast_mid = blast_size / 2.0;
// The reach at scale 1: 70 pixels for a plain blast (scale 5), 112 for a chain blast (8).
constexpr double blast_radius = 14;

// The shockwave reaches its full size within a few frames, so what the player sees is
// what it kills for the rest of its short life; then it thins out and fades.
void paint_blast(Pixmap& pm, int frame) {
    Painter p(pm);
    const Vec2 c{blast_mid, blast_mid};
    const double t = frame / double(blast_frames - 1);
    const double grow = 1 - std::pow(1 - std::min(1.0, t * 4), 2);
    const double fade = 1 - t * 0.85;
    const double r = blast_radius * (0.55 + 0.45 * grow);
    p.halo(c, r + 3, palette::blast, 0.55 * fade);
    if (t < 0.35) p.disc(c, r * 0.8, mix(palette::hot, palette::blast, t * 2.5), 0.6 * (1 - t / 0.35));
    p.stroke(regular_polygon(c, r, 6, 0), true, mix(palette::blast, palette::hot, 0.3 * fade), 1.1, 1.6, fade);
    p.stroke(regular_polygon(c, r * 0.62, 6, 30), true, palette::bomb, 0.7, 1.0, 0.8 * fade);
    // Six sparks riding out on the corners.
    for (int k = 0; k < 6; ++k) {
        const double a = 60.0 * k + 30;
        p.stroke({around(c, r * (0.3 + 0.4 * grow), a), around(c, r * (0.55 + 0.4 * grow), a)}, false,
                 palette::bomb, 0.8, 1.0, fade);
    }
}

Mask blast_mask() {
    std::vector<Vec2> pts;
    for (int k = 0; k < 6; ++k)
        pts.push_back({blast_radius * std::cos(60.0 * k * deg), -blast_radius * std::sin(60.0 * k * deg)});
    return Mask::polygon(std::move(pts));
}

// ---- multiplier pickup

constexpr int pickup_size = 20;
constexpr double pickup_mid = pickup_size / 2.0;

// A small green token with an "x" in it: the multiplier, ready to be picked up.
void paint_pickup(Pixmap& pm, int /*frame*/) {
    Painter p(pm);
    const Vec2 c{pickup_mid, pickup_mid};
    p.halo(c, 9.5, palette::pickup, 0.35);
    p.stroke(regular_polygon(c, 6, 4, 45), true, palette::pickup, 1.5, 2);
    p.stroke({{c.x - 2, c.y - 2}, {c.x + 2, c.y + 2}}, false, mix(palette::pickup, palette::hot, 0.5), 1.1);
    p.stroke({{c.x + 2, c.y - 2}, {c.x - 2, c.y + 2}}, false, mix(palette::pickup, palette::hot, 0.5), 1.1);
}

// ---- touch pad: kept faint, it lies over the play

constexpr int base_size = 160;
constexpr double base_mid = base_size / 2.0;
constexpr int knob_size = 52;
constexpr double knob_mid = knob_size / 2.0;

void paint_backpad(Pixmap& pm, int /*frame*/) {
    Painter p(pm);
    const Vec2 c{base_mid, base_mid};
    p.disc(c, 62, palette::ship, 0.07);
    // The rim stands where the knob's centre stops: 56 pixels, full speed.
    p.ring(c, 56, palette::ship, 1.6, 3, 0.45);
    p.ring(c, 8, palette::ship, 1.2, 1.5, 0.35);
    for (int k = 0; k < 4; ++k) {
        const double a = 90.0 * k;
        p.stroke({around(c, 62, a), around(c, 70, a)}, false, palette::ship, 1.4, 1.5, 0.4);
    }
}

void paint_toppad(Pixmap& pm, int /*frame*/) {
    Painter p(pm);
    const Vec2 c{knob_mid, knob_mid};
    p.disc(c, 18, palette::ship, 0.28);
    p.ring(c, 18, mix(palette::ship, palette::hot, 0.3), 1.8, 3, 0.75);
}

// ---- in-game menu button

constexpr int menu_w = 72;
constexpr int menu_h = 48;

void paint_menuingame(Pixmap& pm, int frame) {
    Painter p(pm);
    const bool pressed = frame == 1;
    const Color edge = pressed ? mix(palette::border, palette::hot, 0.45) : palette::border;
    const std::vector<Vec2> box{{6, 4}, {menu_w - 6.0, 4}, {menu_w - 2.0, 8}, {menu_w - 2.0, menu_h - 4.0},
                                {menu_w - 6.0, menu_h - 4.0 + 0}, {6, menu_h - 4.0}, {2, menu_h - 8.0}, {2, 8}};
    p.fill(box, pressed ? palette::border : palette::field, pressed ? 0.55 : 0.7);
    p.stroke(box, true, edge, 1.8, 2.5);
    // Three bars: the sign for "menu" on every touch screen.
    const Color bars = pressed ? palette::hot : mix(palette::border, palette::hot, 0.55);
    for (int k = 0; k < 3; ++k) {
        const double yy = menu_h / 2.0 - 9 + 9 * k;
        p.stroke({{menu_w / 2.0 - 13, yy}, {menu_w / 2.0 + 13, yy}}, false, bars, 2.6, 1.5);
    }
}

}  // namespace

const SpriteInfo killer{"killer", 2 + killer_burst_frames, killer_size, killer_size, killer_mid, killer_mid,
                        killer_mask(), paint_killer};
const SpriteInfo killer_yellow{"killer_yellow", killer_burst_frames, killer_size, killer_size, killer_mid,
                               killer_mid, killer_mask(), paint_killer_yellow};
const SpriteInfo bomb{"bomb", 1, bomb_size, bomb_size, bomb_mid, bomb_mid, Mask::circle(10), paint_bomb};
const SpriteInfo bombexplode{"bombexplode", blast_frames, blast_size, blast_size, blast_mid, blast_mid,
                             blast_mask(), paint_blast};
const SpriteInfo multiplier{"multiplier", 1, pickup_size, pickup_size, pickup_mid, pickup_mid,
                            Mask::box(-6, -6, 6, 6), paint_pickup};
const SpriteInfo backpad{"backpad", 1, base_size, base_size, base_mid, base_mid, Mask{}, paint_backpad};
const SpriteInfo toppad{"toppad", 1, knob_size, knob_size, knob_mid, knob_mid, Mask{}, paint_toppad};
const SpriteInfo menuingame{"menuingame", 2, menu_w, menu_h, 0, 0, Mask::box(0, 0, menu_w, menu_h),
                            paint_menuingame};

}  // namespace quorvex::sprites

namespace quorvex {

namespace {

// A lying figure eight, 48 by 24 pixels, starting at its crossing point: a bomb drifts
// around where it was released and never wanders off the spot the walk chose.
std::vector<Vec2> figure_eight() {
    std::vector<Vec2> pts;
    constexpr int steps = 32;
    for (int k = 0; k < steps; ++k) {
        const double t = 2 * std::numbers::pi * k / steps;
        pts.push_back({24 * std::sin(t), 24 * std::sin(t) * std::cos(t)});
    }
    return pts;
}

}  // namespace

const Path path_bomb{"path_bomb", figure_eight(), true};

}  // namespace quorvex
