/*
 * Builds the leaderboard web page as one HTML string from boards handed in by the caller, with no
 * state kept between calls. The page is put together front to back: the head with the inline style
 * sheet, then a section for each board, then the closing tags. Each row is appended to the same
 * growing string, its score and time first turned into text by small helpers. Player names and
 * board titles are escaped on the way in, so text in them cannot become markup. Rows and boards
 * appear in the order given; nothing here sorts them.
 */
#include "board_page.h"

#include <chrono>
#include <cstdio>

namespace quorvex::board {

// Works in a single pass over the input, so the ampersands it inserts are not escaped again: "a<b"
// becomes "a&lt;b". Text that is already escaped would be escaped twice, so call it once, where
// the text enters the page. Both quote characters are covered, which lets the result stand inside
// a quoted attribute as well as between tags. UTF-8 names pass through whole, since the bytes of a
// multibyte character never equal these five ASCII ones.
std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string with_thousands(std::int64_t n) {
    const bool negative = n < 0;
    // Digits of the magnitude, without overflowing at the most negative number.
    std::string digits;
    // The subtraction is done unsigned and wraps: for -5 the cast gives 2^64 - 5, and 0 minus that
    // is 5. The loop tests for zero only after storing a digit, so 0 comes out as "0" and not as
    // an empty string.
    for (std::uint64_t m = negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);;) {
        digits.insert(digits.begin(), static_cast<char>('0' + m % 10));
        m /= 10;
        if (m == 0) break;
    }
    std::string out = negative ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: 1234567 gets
        // one at i = 1 (six left) and at i = 4 (three left), giving 1,234,567. The i > 0 test
        // keeps 123456 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Takes milliseconds since the Unix epoch and gives the UTC day, so 86400000 is 1970-01-02
// whatever the server's time zone.
std::string day_of(std::int64_t at_ms) {
    using namespace std::chrono;
    // floor rounds towards the past, so -1 ms falls on 1969-12-31; a plain duration_cast would
    // round towards zero and give 1970-01-01.
    const year_month_day d{floor<days>(sys_time<milliseconds>(milliseconds(at_ms)))};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                  static_cast<unsigned>(d.day()));
    return buf;
}

// The leading slash makes the link resolve from the host's root, wherever the page itself is
// served.
std::string replay_path(std::int64_t replay) { return "/replay/" + std::to_string(replay); }

namespace {

// The game's own look: its night sky (deep blue-black, purple and rose nebulae, scattered
// stars), its white DejaVu lettering, its wordmark's cyan-to-pink glow and its buttons' blue
// rounded frames; the ship's cyan for ranks and links, the pickups' green for the mark.
constexpr std::string_view style = R"css(
:root { color-scheme: dark; }
html { background: #05060f; }
body { margin: 0; padding: 20px 16px 40px; min-height: 100vh; box-sizing: border-box; color: #fff;
       font-family: "DejaVu Sans", Verdana, sans-serif;
       background:
         radial-gradient(1.5px 1.5px at 23px 41px, #fff, transparent),
         radial-gradient(1px 1px at 97px 13px, #cfe9ff, transparent),
         radial-gradient(1px 1px at 151px 118px, #fff, transparent),
         radial-gradient(1.5px 1.5px at 61px 167px, #ffe6f4, transparent),
         radial-gradient(1px 1px at 187px 71px, #fff, transparent),
         radial-gradient(ellipse 40% 34% at 16% 26%, #5a30a8b0, transparent 72%),
         radial-gradient(ellipse 30% 30% at 6% 84%, #8a2a6aa0, transparent 72%),
         radial-gradient(ellipse 36% 34% at 60% 62%, #4a2c9a90, transparent 72%),
         radial-gradient(ellipse 30% 28% at 84% 16%, #6a2c8a90, transparent 72%),
         radial-gradient(ellipse 26% 24% at 94% 86%, #1e5296a0, transparent 72%),
         radial-gradient(ellipse 22% 20% at 36% 90%, #24408a80, transparent 72%),
         #05060f;
       background-size: 211px 193px, 277px 229px, 163px 311px, 347px 181px, 389px 263px,
                        auto, auto, auto, auto, auto, auto, auto;
       background-attachment: fixed; }
header { display: flex; align-items: center; justify-content: space-between; margin: 0 0 28px; }
.wordmark { font-size: 44px; letter-spacing: 6px; font-weight: bold; color: transparent;
            background: linear-gradient(90deg, #40e8ff, #9aa8ff 45%, #c78bff 62%, #ff4fd2);
            -webkit-background-clip: text; background-clip: text;
            filter: drop-shadow(0 0 6px #5ad8ff99) drop-shadow(0 0 14px #ff4fd255); }
h1 { margin: 0; font-size: 52px; font-weight: normal; text-align: right; }
main { display: flex; flex-wrap: wrap; gap: 16px; justify-content: center; align-items: flex-start; }
section { flex: 1 1 0; min-width: 300px; max-width: 440px; border: 3px solid #3c64e6; border-radius: 12px;
          background: #05061acc; box-shadow: 0 0 14px #3c64e655, 0 0 10px #3c64e644 inset;
          padding: 8px 10px 12px; }
h2 { margin: 4px 0 10px; font-size: 30px; font-weight: normal; text-align: right; }
table { width: 100%; border-collapse: collapse; font-size: 15px; }
th { text-align: left; color: #96ecff; font-weight: normal; font-size: 13px; text-transform: uppercase;
     letter-spacing: 1px; border-bottom: 1px solid #3c64e699; padding: 4px 4px; }
td { padding: 5px 4px; border-bottom: 1px solid #ffffff14; }
td.name { overflow-wrap: anywhere; }
td.rank, td.score, td.mark, td.day, td.replay { width: 1%; white-space: nowrap; }
td.rank, td.score, th.score { text-align: right; font-variant-numeric: tabular-nums; }
td.rank { color: #96ecff; }
td.mark { color: #5aff8c; text-align: center; text-shadow: 0 0 6px #5aff8c99; }
td.day { color: #ffffffa0; font-size: 13px; }
td.replay { text-align: right; }
a { color: #40e8ff; text-decoration: none; border: 1.5px solid #3c64e6; border-radius: 6px;
    padding: 0 5px; font-size: 12px; }
a:hover, a:focus { border-color: #40e8ff; box-shadow: 0 0 8px #40e8ff88; }
p.empty { color: #ffffff88; }
)css";

// Appends six cells, matching the six header columns in board_page; a cell added or dropped here
// needs the same change there. The class names are the ones the style sheet selects on.
void row_html(std::string& out, int rank, const PageRow& row) {
    out += "<tr><td class=\"rank\">" + std::to_string(rank) + "</td>";
    out += "<td class=\"name\">" + escape_html(row.player) + "</td>";
    out += "<td class=\"score\">" + with_thousands(row.score) + "</td>";
    out += row.verified ? "<td class=\"mark\" title=\"verified: its replay was played and gave this score\">&#10003;</td>"
                        : "<td class=\"mark\" title=\"not verified\"></td>";
    out += "<td class=\"day\">" + day_of(row.at_ms) + "</td><td class=\"replay\">";
    // The cell is opened and closed even without a replay, so the row keeps its full number of
    // columns.
    if (row.replay) out += "<a href=\"" + escape_html(replay_path(*row.replay)) + "\" download>replay</a>";
    out += "</td></tr>\n";
}

}  // namespace

std::string board_page(const std::vector<PageBoard>& boards) {
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                      "<title>Quorvex leaderboards</title><style>";
    // Goes in unescaped because browsers do not decode entities inside a style element; escaping
    // would break the quoted font name.
    out += style;
    out += "</style></head>\n<body><header><div class=\"wordmark\">QUORVEX</div><h1>Leaderboards</h1></header>"
           "<main>\n";
    for (const PageBoard& b : boards) {
        out += "<section><h2>" + escape_html(b.title) + "</h2>\n";
        if (b.rows.empty()) {
            out += "<p class=\"empty\">No scores yet.</p>";
        } else {
            out += "<table><thead><tr><th>#</th><th>Name</th><th class=\"score\">Score</th><th></th><th>Day</th>"
                   "<th></th></tr></thead><tbody>\n";
            // Starts again for each board. Ranks are plain positions, so two equal scores get
            // different numbers, and the caller has to pass the rows best first.
            int rank = 0;
            for (const PageRow& r : b.rows) row_html(out, ++rank, r);
            out += "</tbody></table>";
        }
        out += "</section>\n";
    }
    out += "</main></body></html>\n";
    return out;
}

}  // namespace quorvex::board
