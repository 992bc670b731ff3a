#include "platform/posix/board_config.h"

// Plain bytes: a settings file holds addresses and tags, nothing to convert.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <cstdlib>
#include <filesystem>

namespace quorvex {

std::string board_config_path() {
    // A relative XDG_CONFIG_HOME is to be ignored, as the base-directory rules say.
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".config";
    else
        return {};
    return (base / "quorvex" / "board.ini").string();
}

std::map<std::string, std::string, std::less<>> read_board_config(const std::string& path) {
    std::map<std::string, std::string, std::less<>> out;
    if (path.empty()) return out;
    std::error_code ec;
    // A settings file is a few lines; anything big is not one.
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) > 16384) return out;
    CSimpleIniA ini;
    ini.SetUnicode(true);
    if (ini.LoadFile(path.c_str()) < 0) return out;
    CSimpleIniA::TNamesDepend keys;
    ini.GetAllKeys("board", keys);
    for (const auto& k : keys)
        if (const char* v = ini.GetValue("board", k.pItem, nullptr)) out[k.pItem] = v;
    return out;
}

}  // namespace quorvex
