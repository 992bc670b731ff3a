#pragma once
// The boards as a web page: the best entries of each mode with their replays, in the game's
// own colours. Plain HTML and CSS; every name is escaped, and no tag ever appears on it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::board {

struct PageRow {
    std::string player;
    std::int64_t score = 0;
    bool verified = false;
    std::int64_t at_ms = 0;               // when the entry was reached, ms since 1970 (UTC)
    std::optional<std::int64_t> replay;  // the id its replay is downloaded by
};

struct PageBoard {
    std::string title;  // "Rush", "Endless", "Pacifism"
    std::vector<PageRow> rows;  // best first
};

// Text made safe to stand in HTML, in an element or in a quoted attribute.
std::string escape_html(std::string_view text);
// 1234567 reads "1,234,567".
std::string with_thousands(std::int64_t n);
// The day of a moment, "2027-01-02".
std::string day_of(std::int64_t at_ms);
// Where a replay is downloaded from.
std::string replay_path(std::int64_t replay);

std::string board_page(const std::vector<PageBoard>& boards);

}  // namespace quorvex::board
