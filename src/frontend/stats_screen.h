#pragma once
// The stats page: the records of the save file as they stood when the page opened, and the
// play time, which runs on while the page shows.
#include "core/world.h"
#include "records/playtime.h"

namespace quorvex {

class statstext final : public Instance {
public:
    void create() override;
    void step() override;
    void draw(Canvas& canvas) const override;

    Num rushhs = 0, rushplays = 0;
    Num hscore = 0, normplays = 0;
    Num pachs = 0, pacplays = 0;
    Num pointseaten = 0, averagepointseaten = 0;
    Num enemieskilled = 0, lifetimenorm = 0, lifetimepacs = 0, multipliers = 0, bombs = 0;
    PlayTimeSplit played;
};

}  // namespace quorvex
