#pragma once
// When the X server goes away (it crashed, the session was killed, an ssh tunnel closed)
// Xlib prints its own "XIO: fatal IO error" and exits. The game says one line of its own
// instead, after a last write of what it has staged for the disk.
#include <functional>

namespace quorvex {

// Installs the handler when SDL runs on X11; does nothing on other video drivers.
// `last_words` runs first and must not touch the display.
void on_display_lost(std::function<void()> last_words);

}  // namespace quorvex
