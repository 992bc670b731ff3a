#include "score_handler.h"

#include <httplib.h>

#include <charconv>
#include <nlohmann/json.hpp>

namespace quorvex::board {

namespace {
Reply refuse(int status, std::string text) {
    return {status, std::move(text) + "\n", "text/plain; charset=utf-8"};
}
Reply json(const nlohmann::json& value) {
    // Names are checked as UTF-8 when posted; replacing is only a guard for old rows.
    return {200, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
            "application/json"};
}

// The query's keys, exactly: a repeated or missing key makes it neither form.
bool has_exactly(const Query& query, std::initializer_list<const char*> keys) {
    if (query.size() != keys.size()) return false;
    for (const char* key : keys)
        if (query.count(key) != 1) return false;
    return true;
}

// Decodes one UTF-8 sequence at `i`; false when malformed (overlong, surrogate, too big).
bool next_code_point(std::string_view s, std::size_t& i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len;
    char32_t min;
    if (b0 < 0x80) { cp = b0; i += 1; return true; }
    if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; min = 0x80; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; min = 0x800; }
    else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; min = 0x10000; }
    else return false;
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
    return true;
}

bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }
}  // namespace

bool valid_name(std::string_view name) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < name.size();) {
        char32_t cp;
        if (!next_code_point(name, i, cp) || is_control(cp)) return false;
        if (++chars > max_name_chars) return false;
    }
    return chars > 0;
}

bool parse_whole(std::string_view text, std::int64_t max, std::int64_t& out) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    if (value > static_cast<std::uint64_t>(max)) return false;
    out = static_cast<std::int64_t>(value);
    return true;
}

Query parse_query(const std::string& raw) {
    Query query;
    httplib::detail::parse_query_text(raw, query);
    return query;
}

ScoreHandler::ScoreHandler(BoardStore& store, FloodGate& gate) : store_(store), gate_(gate) {
    for (const auto& b : store_.boards()) board_of_tag_.emplace(b.tag, b.id);
}

Reply ScoreHandler::handle(const Query& query, const std::string& peer, Clock::time_point now) {
    // Checked first, so a flood of nonsense costs no more than a flood of posts.
    if (!gate_.admit(peer, now)) return refuse(429, "too many requests");
    // A game that sends its run also says the rules it played by; this board keeps the
    // score as posted and reads neither.
    const bool is_post = has_exactly(query, {"tagid", "player", "score"}) ||
                         has_exactly(query, {"tagid", "player", "score", "rules"});
    const bool is_read = has_exactly(query, {"tagid", "getscore"});
    if (!is_post && !is_read) return refuse(400, "bad query");
    const auto board = board_of_tag_.find(query.find("tagid")->second);
    if (board == board_of_tag_.end()) return refuse(403, "unknown board");
    return is_post ? post_score(board->second, query) : best(board->second, query);
}

Reply ScoreHandler::post_score(std::int64_t board, const Query& query) {
    const std::string& player = query.find("player")->second;
    if (!valid_name(player)) return refuse(400, "bad name");
    std::int64_t score = 0;
    if (!parse_whole(query.find("score")->second, max_score, score)) return refuse(400, "bad score");
    store_.post(board, player, score);
    return json({{"ok", true}});
}

Reply ScoreHandler::best(std::int64_t board, const Query& query) {
    // The game asks for 10; fewer is allowed, more is not served.
    std::int64_t rows = 0;
    if (!parse_whole(query.find("getscore")->second, max_rows, rows) || rows < 1)
        return refuse(400, "bad query");
    auto list = nlohmann::json::array();
    for (const auto& e : store_.best(board, static_cast<int>(rows)))
        list.push_back({{"player", e.player}, {"score", e.score}});
    return json(list);
}

}  // namespace quorvex::board
