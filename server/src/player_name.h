#pragma once
// Which player names a board keeps, and in what form. A name must be UTF-8 and show
// something: one letter, digit, sign or symbol at least, and no character that hides or
// reorders what is shown (controls, zero-width and bidirectional formatting characters,
// other characters drawn as nothing, private or unassigned code points, line and paragraph
// separators), so no entry looks
// blank or passes for another. The name is kept in NFC, so the same name typed as composed
// or decomposed characters is one player.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvex::board {

inline constexpr std::size_t max_name_chars = 32;

// The name as the board keeps it, or nothing when it is refused (also when longer than
// max_name_chars characters once composed).
[[nodiscard]] std::optional<std::string> kept_name(std::string_view name);

}  // namespace quorvex::board
