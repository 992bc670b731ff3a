#pragma once
// Board tags: the id a game sends as `tagid`, which also lets it post to that board. A tag is
// a common prefix of ten random letters or digits, the mode's id, then five more, so anyone
// holding the three tags of this service can post; nobody can guess one.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace quorvex::board {

// Makes `n` random lower-case letters or digits.
using RandomChars = std::function<std::string(std::size_t n)>;

inline constexpr std::size_t tag_prefix_length = 10;
inline constexpr std::size_t tag_suffix_length = 5;

// From the kernel's random source (getrandom), each character uniform over the 36.
[[nodiscard]] std::string system_random_chars(std::size_t n);

[[nodiscard]] bool is_tag_char(char c);

[[nodiscard]] std::string make_tag(std::string_view prefix, std::string_view mode_id,
                                   std::string_view suffix);

}  // namespace quorvex::board
