#pragma once
#include "core/world.h"

namespace quorvex {

// The boot screen's one instance: gives the program-wide settings their start values,
// loads three of them from the save file, seeds chance and moves on to the main menu.
class globalresset final : public Instance {
public:
    void create() override;
};

}  // namespace quorvex
