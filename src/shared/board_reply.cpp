#include "shared/board_reply.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace quorvex {

namespace {

using json = nlohmann::json;

// Builds the rows while the text is read, and stops at the first thing that does not
// belong: no document tree is ever built, so no shape of input (deep nesting, a million
// rows) costs more than reading it.
class RowReader final : public nlohmann::json_sax<json> {
public:
    std::vector<BoardRow> rows;
    bool complete = false;

    bool null() override { return scalar(); }
    bool boolean(bool v) override {
        if (in_row() && key_ == Key::verified) {
            row_.verified = v;
            return true;
        }
        return scalar();
    }
    bool number_integer(number_integer_t v) override { return number(static_cast<double>(v), true); }
    bool number_unsigned(number_unsigned_t v) override { return number(static_cast<double>(v), true); }
    bool number_float(number_float_t v, const string_t&) override { return number(v, false); }
    bool string(string_t& s) override {
        if (!in_row()) return false;
        if (key_ == Key::player) {
            if (has_player_) return false;
            row_.player = clean_name(s);
            has_player_ = true;
            return true;
        }
        return lenient();
    }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override {
        if (depth_ != 1) return false;
        depth_ = 2;
        row_ = BoardRow{};
        has_player_ = has_score_ = false;
        return true;
    }
    bool key(string_t& k) override {
        key_ = k == "player"     ? Key::player
               : k == "score"    ? Key::score
               : k == "verified" ? Key::verified
               : k == "replay"   ? Key::replay
                                 : Key::other;
        return true;
    }
    bool end_object() override {
        if (!has_player_ || !has_score_) return false;
        depth_ = 1;
        if (rows.size() < board_rows) rows.push_back(std::move(row_));
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth_ != 0 || started_) return false;
        depth_ = 1;
        started_ = true;
        return true;
    }
    bool end_array() override {
        if (depth_ != 1) return false;
        depth_ = 0;
        complete = true;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    // The two keys a newer board adds are read leniently: a value of another kind than
    // theirs is a row without the mark or without the replay, not a list refused.
    enum class Key { player, score, verified, replay, other };

    [[nodiscard]] bool in_row() const { return depth_ == 2; }
    [[nodiscard]] bool lenient() const { return key_ == Key::other || key_ == Key::verified || key_ == Key::replay; }
    // Another key of a row may hold a plain value; the row's own keys must be right.
    bool scalar() const { return in_row() && lenient(); }
    bool number(double v, bool whole) {
        if (!in_row()) return false;
        if (key_ == Key::replay) {
            if (whole && v >= 1 && v <= board_score_limit) row_.replay = static_cast<std::int64_t>(v);
            return true;
        }
        if (lenient()) return true;
        if (key_ != Key::score || has_score_) return false;
        if (!whole && v != std::floor(v)) return false;
        if (!(v >= 0 && v <= board_score_limit)) return false;
        row_.score = v;
        has_score_ = true;
        return true;
    }

    // The text is valid UTF-8 (the reader refuses anything else): drop C0 controls, DEL
    // and the C1 controls (U+0080..U+009F, encoded C2 80..C2 9F), keep whole characters.
    static std::string clean_name(const std::string& s) {
        std::string out;
        std::size_t chars = 0;
        for (std::size_t i = 0; i < s.size() && chars < board_name_limit;) {
            const auto c = static_cast<unsigned char>(s[i]);
            const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            const bool control = c < 0x20 || c == 0x7F ||
                                 (c == 0xC2 && i + 1 < s.size() &&
                                  static_cast<unsigned char>(s[i + 1]) < 0xA0);
            if (!control) {
                out.append(s, i, len);
                ++chars;
            }
            i += len;
        }
        return out;
    }

    int depth_ = 0;  // 0 outside, 1 in the list, 2 in a row
    bool started_ = false;
    Key key_ = Key::other;
    BoardRow row_;
    bool has_player_ = false, has_score_ = false;
};

}  // namespace

std::optional<std::vector<BoardRow>> read_board_reply(std::string_view body) {
    if (body.size() > board_reply_limit) return std::nullopt;
    RowReader reader;
    const bool ok = json::sax_parse(body.begin(), body.end(), &reader, json::input_format_t::json,
                                    /*strict=*/true);
    if (!ok || !reader.complete) return std::nullopt;
    return std::move(reader.rows);
}

}  // namespace quorvex
