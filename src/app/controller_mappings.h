#pragma once
// The player's own gamepad mappings: `gamecontrollerdb.txt` in the save folder, in SDL's
// format, read once at the start.
#include <cstddef>
#include <cstdio>
#include <string>

namespace quorvex {

// The whole community list of mappings is a few hundred kilobytes: a file of more than
// 4 MB is no list of a player's, and is not read at all.
inline constexpr std::size_t max_controller_mappings = std::size_t{4} << 20;

// The text of the file, or nothing when it is absent, not a regular file (a pipe there
// cannot hang the start), unreadable or over the bound; the last two are said in one line
// on `notices`.
[[nodiscard]] std::string controller_mappings(const std::string& save_dir, std::FILE* notices = stderr);

}  // namespace quorvex
