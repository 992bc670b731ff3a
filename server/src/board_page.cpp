#include "board_page.h"

#include <chrono>
#include <cstdio>

namespace quorvex::board {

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
    for (std::uint64_t m = negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);;) {
        digits.insert(digits.begin(), static_cast<char>('0' + m % 10));
        m /= 10;
        if (m == 0) break;
    }
    std::string out = negative ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string day_of(std::int64_t at_ms) {
    using namespace std::chrono;
    const year_month_day d{floor<days>(sys_time<milliseconds>(milliseconds(at_ms)))};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                  static_cast<unsigned>(d.day()));
    return buf;
}

std::string replay_path(std::int64_t replay) { return "/replay/" + std::to_string(replay); }

namespace {

// The game's field, its ship's cyan, its hazards' pink, its bombs' yellow and its border's blue.
constexpr std::string_view style = R"css(
:root { color-scheme: dark; }
body { margin: 0; padding: 32px 24px 48px; background: #060712; color: #fff;
       font-family: "DejaVu Sans", Verdana, sans-serif; }
h1 { margin: 0 0 28px; text-align: right; font-size: 40px; font-weight: bold; letter-spacing: 2px;
     color: #40e8ff; text-shadow: 0 0 12px #40e8ff88; }
main { display: flex; flex-wrap: wrap; gap: 28px; justify-content: center; }
section { flex: 1 1 320px; max-width: 390px; border: 2px solid #3c6eff; border-radius: 6px;
          box-shadow: 0 0 18px #3c6eff55 inset; padding: 12px 16px 16px; }
h2 { margin: 4px 0 12px; font-size: 26px; color: #ff3478; text-shadow: 0 0 10px #ff347888; }
table { width: 100%; border-collapse: collapse; font-size: 15px; }
th { text-align: left; color: #96ecff; font-weight: normal; border-bottom: 1px solid #3c6eff88; padding: 4px 6px; }
td { padding: 5px 6px; border-bottom: 1px solid #ffffff12; }
td.rank, td.score, th.score { text-align: right; font-variant-numeric: tabular-nums; }
td.rank { color: #96ecff; width: 2.5em; }
td.score { color: #ffec5a; }
td.mark { color: #78ff78; text-align: center; width: 1.5em; }
td.day { color: #ffffff99; white-space: nowrap; }
a { color: #40e8ff; }
p.empty { color: #ffffff88; }
)css";

void row_html(std::string& out, int rank, const PageRow& row) {
    out += "<tr><td class=\"rank\">" + std::to_string(rank) + "</td>";
    out += "<td class=\"name\">" + escape_html(row.player) + "</td>";
    out += "<td class=\"score\">" + with_thousands(row.score) + "</td>";
    out += row.verified ? "<td class=\"mark\" title=\"verified: its replay was played and gave this score\">&#10003;</td>"
                        : "<td class=\"mark\" title=\"not verified\"></td>";
    out += "<td class=\"day\">" + day_of(row.at_ms) + "</td><td class=\"replay\">";
    if (row.replay) out += "<a href=\"" + escape_html(replay_path(*row.replay)) + "\" download>replay</a>";
    out += "</td></tr>\n";
}

}  // namespace

std::string board_page(const std::vector<PageBoard>& boards) {
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                      "<title>Quorvex leaderboards</title><style>";
    out += style;
    out += "</style></head>\n<body><h1>Leaderboards</h1><main>\n";
    for (const PageBoard& b : boards) {
        out += "<section><h2>" + escape_html(b.title) + "</h2>\n";
        if (b.rows.empty()) {
            out += "<p class=\"empty\">No scores yet.</p>";
        } else {
            out += "<table><thead><tr><th>#</th><th>Name</th><th class=\"score\">Score</th><th></th><th>Day</th>"
                   "<th></th></tr></thead><tbody>\n";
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
