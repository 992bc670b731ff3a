/*
 * Draws the Game Center screen's title at the view's top right.
 */
#include "frontend/later_screens.h"

#include "frontend/layout.h"

namespace quorvex {

void gctext::draw(Canvas& canvas) const { draw_title(world(), canvas, "Game Center"); }

}  // namespace quorvex
