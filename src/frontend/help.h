#pragma once
// The two help pages. Each explains its modes in a few lines over an example that plays by
// itself, round and round: on `help` a ship sets off a plain blast and then a chained one,
// on `helppac` a ship collects two orbs while their value counts down under it.
#include "arena/trail.h"
#include "core/world.h"

namespace quorvex {

// Where each cycle of an example starts: the ship at the left edge, its two targets ahead
// on its line, 288 pixels apart (41 frames of flight, well inside the 60-frame chain window).
inline constexpr double help_ship_x = 0, help_line_y = 320;
inline constexpr double help_first_x = 256, help_second_x = 544;

// The examples run across the middle of the area; the view is centred on it so the texts,
// placed from the view's centre, stand above and below the ship's line.
void centre_help_view(World& world);

// Colours the help examples' trails; the same cycle as the arena's.
class helptrailercontroller final : public Instance {
public:
    void create() override;
    void step() override;

    Num goingup = 0;
};

// ---- page 1: Rush & Endless

class helpconductor final : public Instance {
public:
    void create() override;
    void step() override;
    void draw(Canvas& canvas) const override;
};

class helpplayer final : public Instance {
public:
    void create() override;
    void begin_step() override;
    void end_step() override;

    Num ghost = 0;  // frames since the last afterimage, 0 to 2
};

class helpbomb final : public Instance {
public:
    void create() override;
    void collision(Instance& other) override;
};

class helpexplode final : public Instance {
public:
    void create() override;
    void animation_end() override { destroy(); }
};

class helpghost final : public Afterimage {
public:
    static const AfterimageStyle style;
    explicit helpghost(const Instance& ship) : Afterimage(style, ship) {}
};

class helptrail final : public TrailPiece {
public:
    static const TrailStyle style;
    explicit helptrail(Num heading) : TrailPiece(style, heading) {}
};

// Creates the ship and the two bombs of a cycle.
void start_help_cycle(World& world);

// ---- page 2: Pacifism

class helppacconductor final : public Instance {
public:
    void create() override;
    void step() override;
    void draw(Canvas& canvas) const override;
};

class pachelpplayer final : public Instance {
public:
    void create() override;
    void begin_step() override;
    void end_step() override;
};

class helporb final : public Instance {
public:
    static constexpr double drift = 0.2;  // path speed, pixels per frame

    void create() override;
    void step() override;
    void collision(Instance& other) override;
};

// The arrow on the example ship, aimed at the orb it reaches next.
class helpnextpointer final : public Instance {
public:
    void create() override;
    void end_step() override;
};

class pachelptrail final : public TrailPiece {
public:
    explicit pachelptrail(Num heading) : TrailPiece(helptrail::style, heading) {}
};

// Creates the ship and the two orbs of a cycle.
void start_pachelp_cycle(World& world);

}  // namespace quorvex
