/*
 * Turns platform and screen values into text by using each value as an array index, so the names
 * must stay in the order of the enumerators.
 */
#include "core/state.h"

#include <array>

namespace quorvex {

std::string_view platform_name(PlatformKind k) {
    static constexpr std::array<std::string_view, 6> names{"windows", "macos",   "linux",
                                                           "ios",     "android", "storeapp"};
    return names[static_cast<std::size_t>(k)];
}

std::string_view screen_name(Screen s) {
    static constexpr std::array<std::string_view, static_cast<std::size_t>(Screen::count)> names{
        "boot",     "menu",    "game",    "rushgame",     "pacifism",   "gameover",
        "rushgameover", "pacgameover", "stats", "help", "helppac", "credits",
        "options",  "replays", "leaderboards", "gamecenter", "quitconfirm"};
    // Screen::count is one past the last name, so it is not a valid argument.
    return names[static_cast<std::size_t>(s)];
}

}  // namespace quorvex
