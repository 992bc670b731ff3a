#pragma once
// The menu's decorations: the floating logo, the rocking ship with its exhaust, the
// turning planet, and the draw reset.
#include "shared/trailpiece.h"
#include "core/world.h"

namespace quorvex {

// How far back each decoration stands: in front of the backgrounds, behind the menu.
inline constexpr int planet_depth = 90000;
inline constexpr int flyby_depth = 80000;
inline constexpr int menuship_depth = 60000;
inline constexpr int logo_depth = 50000;

class floatinglogo final : public Instance {
public:
    void create() override;
    void end_step() override;
};

class menuplayer final : public Instance {
public:
    void create() override;
    void begin_step() override;

    Num goingup = 0;
};

// Straight out of the menu ship's tail, fast.
class menutrail final : public TrailPiece {
public:
    static const TrailStyle style;
    explicit menutrail(Num heading) : TrailPiece(style, heading) {}
    void create() override;
};

class planet final : public Instance {
public:
    void create() override;
    void step() override;
};

// The planet's lit rim and shadow; it stays still while the surface turns under it.
class planetatmosphere final : public Instance {
public:
    void create() override;
};

// Our canvas takes colour, font, alignment and opacity with every call, so there is no
// drawing state left behind for this to reset; it stands where the game puts it and draws
// nothing.
class drawfix final : public Instance {
public:
    void draw(Canvas&) const override {}
};

}  // namespace quorvex
