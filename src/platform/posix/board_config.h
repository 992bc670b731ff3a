#pragma once
// The player's own score-board settings: `$XDG_CONFIG_HOME/quorvex/board.ini` (by
// default `~/.config/quorvex/board.ini`), section [board], one key per setting.
#include <map>
#include <string>

namespace quorvex {

// Where the file would be; empty when neither XDG_CONFIG_HOME nor HOME says.
[[nodiscard]] std::string board_config_path();
// The keys of its [board] section; nothing for a missing or unreadable file.
[[nodiscard]] std::map<std::string, std::string, std::less<>> read_board_config(const std::string& path);

}  // namespace quorvex
