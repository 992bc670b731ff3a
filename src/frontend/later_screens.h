#pragma once
// The screens the main menu leads to, as far as the way in and out of them goes: each draws
// its title and answers the gamepad (and, on the desktop, Enter) as the screen graph says.
// What they show besides comes with each screen's own content.
#include "core/world.h"

namespace quorvex {

class statstext final : public Instance {
public:
    void step() override;
    void draw(Canvas& canvas) override;
};

class helpconductor final : public Instance {
public:
    void step() override;
    void draw(Canvas& canvas) override;
};

class helppacconductor final : public Instance {
public:
    void step() override;
    void draw(Canvas& canvas) override;
};

class creditstext final : public Instance {
public:
    void step() override;
    void draw(Canvas& canvas) override;

    Num thanks = 0;  // 1 once the second page shows
};

class replayscreentext final : public Instance {
public:
    void draw(Canvas& canvas) override;
};

class gctext final : public Instance {
public:
    void draw(Canvas& canvas) override;
};

}  // namespace quorvex
