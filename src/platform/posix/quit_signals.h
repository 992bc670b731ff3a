#pragma once
// Hang-up (the terminal closed, the session ended) and quit (Ctrl+\) end the game as the
// window's close button does: the frame ends, the save reaches the disk, the program exits
// with 0. SDL itself turns interrupt and terminate into its quit event.
namespace quorvex {

void catch_quit_signals();
[[nodiscard]] bool quit_signalled();

}  // namespace quorvex
