#pragma once
// The three modes and everything the game knows about each of them, in one place: the
// screens a run goes through, the save keys of its records, its replay files, its online
// board and its music. Code that needs a fact of a mode reads it here; nothing else spells
// a replay file name, a mode's save key or a screen pair.
#include <array>
#include <cstdint>
#include <string_view>

#include "core/state.h"  // Mode, Screen

namespace quorvex {

struct ModeInfo {
    Mode mode;
    std::string_view name;   // "Endless": Game Center's board, the leaderboards heading
    std::string_view id;     // "endless": command lines, the board tag's middle part
    std::string_view title;  // "ENDLESS": the result screen's heading
    Screen arena;            // where a run of the mode is played
    Screen results;          // where it ends
    Screen help;             // the help page that explains it
    // Save keys.
    std::string_view best_key;   // stored high score
    std::string_view multi_key;  // stored best final multiplier
    std::string_view plays_key;  // runs started
    // Replay files in the save directory: the last run and the best run.
    std::string_view lastreplay;
    std::string_view bestreplay;
    // The online board: the build setting that holds the board's tag.
    std::string_view board_tag_setting;
    // The arena's music and whether it loops.
    std::string_view music;
    bool music_loops;
};

// In the order the main menu lists them: Rush, Endless, Pacifism.
inline constexpr std::array<ModeInfo, 3> mode_table{{
    {Mode::rush, "Rush", "rush", "RUSH", Screen::rushgame, Screen::rushgameover, Screen::help,
     "rushhs", "hrushmulti", "rushplays", "rushreplay.txt", "rushhsreplay.txt",
     "board_tag_rush", "music_rush", false},
    {Mode::endless, "Endless", "endless", "ENDLESS", Screen::game, Screen::gameover,
     Screen::help, "hscore", "hmulti", "normplays", "endreplay.txt", "endhsreplay.txt",
     "board_tag_endless", "music_endless", true},
    {Mode::pacifism, "Pacifism", "pacifism", "PACIFISM", Screen::pacifism, Screen::pacgameover,
     Screen::helppac, "pachs", "hpacmulti", "pacplays", "pacreplay.txt", "pachsreplay.txt",
     "board_tag_pacifism", "music_pacifism", true},
}};

[[nodiscard]] constexpr const ModeInfo& mode_info(Mode m) {
    for (const auto& info : mode_table)
        if (info.mode == m) return info;
    return mode_table[0];  // unreachable: every Mode has its row
}

// The mode whose arena (or result screen) `s` is, or null for any other screen.
[[nodiscard]] constexpr const ModeInfo* mode_of_arena(Screen s) {
    for (const auto& info : mode_table)
        if (info.arena == s) return &info;
    return nullptr;
}
[[nodiscard]] constexpr const ModeInfo* mode_of_results(Screen s) {
    for (const auto& info : mode_table)
        if (info.results == s) return &info;
    return nullptr;
}
// Whether `s` is a screen where a run is played.
[[nodiscard]] constexpr bool is_arena(Screen s) { return mode_of_arena(s) != nullptr; }
// By the name the leaderboards page shows ("Endless", "Rush", "Pacifism"), or null.
[[nodiscard]] constexpr const ModeInfo* mode_by_name(std::string_view name) {
    for (const auto& info : mode_table)
        if (info.name == name) return &info;
    return nullptr;
}
// By the id a command line gives ("endless", "rush", "pacifism"), or null.
[[nodiscard]] constexpr const ModeInfo* mode_by_id(std::string_view id) {
    for (const auto& info : mode_table)
        if (info.id == id) return &info;
    return nullptr;
}

}  // namespace quorvex
