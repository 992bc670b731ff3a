#pragma once
// The multiplier milestone banners: "x 20", "x 50" ... "x 1,000", each shown once a run
// when the multiplier first stands in its range. One kind, placed below the ship in Endless
// and Rush and above it in Pacifism, where the orb value takes the place below.
#include <string_view>

#include "core/world.h"

namespace quorvex {

class MilestoneBanner : public Instance {
public:
    struct Milestone {
        Num from;   // the range is `from` up to the next milestone's `from`
        std::string_view text;
        Num MilestoneBanner::*flag;
    };
    static const Milestone milestones[12];
    // The milestone whose range holds `multiplier`, or null below 20.
    static const Milestone* milestone_for(Num multiplier);

    void create() override;
    void before_draw() override;
    void draw(Canvas& canvas) const override;

    Num timer = 0;  // frames left of the banner showing; one countdown for all of them
    Num scaling = 0;
    Num setalpha = 0;
    Num x20 = 0, x50 = 0, x100 = 0, x150 = 0, x200 = 0, x250 = 0, x300 = 0, x400 = 0,
        x500 = 0, x700 = 0, x900 = 0, x1000 = 0;

protected:
    explicit MilestoneBanner(Num below_ship) : below_ship_(below_ship) {}

private:
    Num below_ship_;  // where the text's top stands, from the ship's y
};

// Endless and Rush.
class multiplierindicatorctrl final : public MilestoneBanner {
public:
    multiplierindicatorctrl() : MilestoneBanner(24) {}
};

// Pacifism.
class pacmultiplierind final : public MilestoneBanner {
public:
    pacmultiplierind() : MilestoneBanner(-64) {}
};

}  // namespace quorvex
