#pragma once
// The command line of quorvex-board, read by glibc's getopt_long: "--name VALUE" or
// "--name=VALUE", a long name may be shortened while it stays unique, "--" ends the options.
#include <functional>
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
    int verifiers = 0;          // threads that play posted runs; 0: the cores less one
    bool open_boards = false;   // also keep posts without a run, unverified
    bool print_config = false;
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    std::optional<Options> options;
    std::string error;  // one line, when options is empty
};

// The settings a variable of the environment may give, each as its option would: the
// packaged service's configuration file (/etc/quorvex-board/quorvex-board.conf) is read
// by its systemd unit into these, and an option on the command line wins over its variable.
//   QUORVEX_BOARD_BIND, QUORVEX_BOARD_PORT, QUORVEX_BOARD_DB, QUORVEX_BOARD_RATE,
//   QUORVEX_BOARD_BURST, QUORVEX_BOARD_PER_ADDRESS, QUORVEX_BOARD_VERIFIERS
// An empty variable counts as unset.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;
[[nodiscard]] std::optional<std::string> process_environment(const std::string& name);

[[nodiscard]] ParsedOptions parse_options(const std::vector<std::string>& args,
                                          const Environment& environment = process_environment);

// Whether everything written to standard output reached it; if not (a full disk, a closed
// pipe), one line on standard error says so.
[[nodiscard]] bool stdout_flushed();

// $XDG_DATA_HOME/quorvex-board/board.db, or ~/.local/share/quorvex-board/board.db; empty
// when neither variable is set.
[[nodiscard]] std::string default_db_path();

[[nodiscard]] std::string usage_text();

// The verifier threads asked for, or the processor's cores less one (at least one).
[[nodiscard]] int verifier_threads(const Options& o, unsigned cores);

}  // namespace quorvex::board
