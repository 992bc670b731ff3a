#pragma once
// The main menu's list of eight entries with its red selector, for keyboard and gamepad.
#include "core/world.h"

namespace quorvex {

class menudraw final : public Instance {
public:
    struct Entry {
        Font font;
        double x, y;  // top-left, relative to the view's top-left
    };
    static constexpr int entries = 8;

    void step() override;
    void draw(Canvas& canvas) const override;

    Num counter = 0;
    Num mutecounter = 0;

    static const Entry& entry(int position);  // 1 .. 8

private:
    void act(int position);
    [[nodiscard]] std::string_view text(int position) const;
};

}  // namespace quorvex
