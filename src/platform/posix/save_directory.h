#pragma once
// Where the player's save directory lies: `$XDG_DATA_HOME/quorvex/`, or
// `$HOME/.local/share/quorvex/`, by the base-directory rules: only a full path counts, an
// empty or relative XDG_DATA_HOME is passed over, and an empty HOME is no home (not the
// root of the file system).
#include <string>

namespace quorvex {

struct SaveDirectory {
    std::string path;     // empty when there is none
    std::string problem;  // then, why: a few words for the one line the game says
};

// From the two variables' values, null when unset.
SaveDirectory save_directory(const char* xdg_data_home, const char* home);
// From the environment.
SaveDirectory save_directory();

}  // namespace quorvex
