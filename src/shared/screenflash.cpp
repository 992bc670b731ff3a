#include "shared/screenflash.h"

namespace quorvex {

void screenflash::create() {
    image_alpha = 0;
    // In front of everything the screen draws.
    depth = -100000;
}

// The flash lives in its draw: it runs in no step, so a pause cannot hold it on screen.
// Its turn comes just before it is drawn, so each picture shows the opacity of its own step;
// the step that fades it out removes it, and nothing is drawn of it there.
void screenflash::before_draw() {
    if (fadeIn.on()) {
        image_alpha += 0.25;
        if (image_alpha >= 1) fadeIn = 0;
    } else {
        image_alpha -= 0.25;
        if (image_alpha <= 0) destroy();
    }
}

void screenflash::draw(Canvas& canvas) const {
    const ViewRect& v = world().view;
    canvas.rect(v.x - 1, v.y - 1, v.x + v.w + 2, v.y + v.h + 2, white, image_alpha.raw(), false);
}

}  // namespace quorvex
