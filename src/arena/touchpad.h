#pragma once
// The on-screen touch pad: its spawner, the base and the knob, and the in-game menu button.
#include "core/world.h"

namespace quorvex {

class backpad final : public Instance {
public:
    Num xsavepos = 0, ysavepos = 0;  // relative to the view's top-left
};

class toppad final : public Instance {};

}  // namespace quorvex
