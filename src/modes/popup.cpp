/*
 * Draws one popup text, on one line or split in two at its first space.
 */
#include "modes/popup.h"

namespace quorvex::popup {

void draw(Canvas& canvas, std::string_view text, Num x, Num y, Num scaling, Num setalpha,
          Num wrap_width) {
    const std::size_t space = text.find(' ');
    // The width is measured unscaled, so a text keeps its line count while it grows.
    const bool wraps = wrap_width > 0 && space != std::string_view::npos &&
                       Num(canvas.text_width(Font::hud, text)) > wrap_width;
    if (!wraps) {
        canvas.text(Font::hud, x.raw(), y.raw(), text, Align::center, white, setalpha.raw(),
                    scaling.raw());
        return;
    }
    canvas.text(Font::hud, x.raw(), y.raw(), text.substr(0, space), Align::center, white,
                setalpha.raw(), scaling.raw());
    // The gap grows with the text: 5 pixels at scaling 0.25, 20 at 1.
    canvas.text(Font::hud, x.raw(), (y + 20 * scaling).raw(), text.substr(space + 1),
                Align::center, white, setalpha.raw(), scaling.raw());
}

}  // namespace quorvex::popup
