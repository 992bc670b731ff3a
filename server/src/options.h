#pragma once
// The command line of quorvex-board.
#include <optional>
#include <string>
#include <vector>

#include "flood_gate.h"

namespace quorvex::board {

struct Options {
    std::string bind = "127.0.0.1";  // the machine itself unless told otherwise
    int port = 8787;
    std::string db;  // empty: the default under the user's data directory
    FloodLimits flood;
    unsigned per_address = 32;  // connections one address may hold at once
    bool print_config = false;
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    std::optional<Options> options;
    std::string error;  // one line, when options is empty
};

[[nodiscard]] ParsedOptions parse_options(const std::vector<std::string>& args);

// $XDG_DATA_HOME/quorvex-board/board.db, or ~/.local/share/quorvex-board/board.db; empty
// when neither variable is set.
[[nodiscard]] std::string default_db_path();

[[nodiscard]] std::string usage_text();

}  // namespace quorvex::board
