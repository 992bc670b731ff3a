/*
 * Picks the save directory from two environment values, the first full path winning, or gives the
 * reason there is none; nothing is created on the disk.
 */
#include "platform/posix/save_directory.h"

#include <cstdlib>
#include <filesystem>

namespace quorvex {

namespace {

bool full_path(const char* value) { return value && value[0] == '/'; }

}  // namespace

SaveDirectory save_directory(const char* xdg_data_home, const char* home) {
    if (full_path(xdg_data_home)) return {(std::filesystem::path(xdg_data_home) / "quorvex").string(), {}};
    if (full_path(home)) return {(std::filesystem::path(home) / ".local/share/quorvex").string(), {}};
    // Null must be caught here, because the next line reads through `home`.
    if (!home) return {{}, "HOME is not set"};
    return {{}, *home ? "HOME is not a full path" : "HOME is empty"};
}

SaveDirectory save_directory() { return save_directory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); }

}  // namespace quorvex
