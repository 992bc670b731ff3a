#pragma once
// The screen table: for every screen, its area, its view and its instances in order.
#include "core/world.h"

namespace quorvex {

ScreenTable make_screen_table();

}  // namespace quorvex
