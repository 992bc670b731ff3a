#pragma once
// Every key the save file holds, for the save file's fuzz targets.
#include "shared/savefile.h"

namespace quorvex::fuzzing {

inline constexpr const auto& save_keys = quorvex::save_keys;

}  // namespace quorvex::fuzzing
