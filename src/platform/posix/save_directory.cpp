#include "platform/posix/save_directory.h"

#include <cstdlib>

namespace quorvex {

namespace {

bool full_path(const char* value) { return value && value[0] == '/'; }

}  // namespace

SaveDirectory save_directory(const char* xdg_data_home, const char* home) {
    if (full_path(xdg_data_home)) return {std::string(xdg_data_home) + "/quorvex", {}};
    if (full_path(home)) return {std::string(home) + "/.local/share/quorvex", {}};
    if (!home) return {{}, "HOME is not set"};
    return {{}, *home ? "HOME is not a full path" : "HOME is empty"};
}

SaveDirectory save_directory() { return save_directory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); }

}  // namespace quorvex
