#pragma once
// Every key the save file holds, for the save file's fuzz targets.
#include <array>
#include <string_view>

namespace quorvex::fuzzing {

inline constexpr std::array<std::string_view, 28> save_keys{
    "musicmute",    "soundmute",     "controlscale",  "sliderdistance", "tilt",          "resw",
    "resh",         "fullscreen",    "playername",    "gclogin",        "hscore",        "hmulti",
    "rushhs",       "hrushmulti",    "pachs",         "hpacmulti",      "normplays",     "rushplays",
    "pacplays",     "enemieskilled", "lifetimenorm",  "bombs",          "multipliers",   "pointseaten",
    "cleanpacpoints", "lifetimepacs", "averagepointseaten", "playtime"};

}  // namespace quorvex::fuzzing
