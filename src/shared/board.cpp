/*
 * Holds the board's address and one tag per mode, and turns them into the requests that post a
 * score, ask for the best list or download a replay. The functions that take a World look up the
 * attached settings, check that there is a network and enough configuration, and only then build a
 * request and hand it to `w.http`. Settings must therefore be attached before a request can go
 * out.
 */
#include "shared/board.h"

#include <algorithm>

#include "shared/replay_record.h"
#include "shared/rules_version.h"

namespace quorvex {

namespace {

// Subtracts addresses, so `mode` must be an element of `mode_table` itself, not a copy.
std::size_t index_of(const ModeInfo& mode) { return static_cast<std::size_t>(&mode - mode_table.data()); }

}  // namespace

void BoardSettings::set(std::string_view setting, std::string value) {
    if (setting == endpoint_setting) {
        endpoint_ = std::move(value);
        return;
    }
    for (const ModeInfo& m : mode_table)
        if (m.board_tag_setting == setting) tags_[index_of(m)] = std::move(value);
}

// A key that is present with an empty value still replaces the old one, and `serves` is then false
// for the modes it affects.
void BoardSettings::apply(const std::map<std::string, std::string, std::less<>>& values) {
    if (auto it = values.find(endpoint_setting); it != values.end()) set(endpoint_setting, it->second);
    for (const ModeInfo& m : mode_table)
        if (auto it = values.find(m.board_tag_setting); it != values.end()) set(m.board_tag_setting, it->second);
}

const std::string& BoardSettings::tag(const ModeInfo& mode) const {
    // Going through `mode_info` finds the table's own row, so a copied ModeInfo works here too.
    return tags_[index_of(mode_info(mode.mode))];
}

bool BoardSettings::serves(const ModeInfo& mode) const { return !endpoint_.empty() && !tag(mode).empty(); }

std::string score_text(Num score) {
    // Written as a negated test so that NaN gives "0" too, along with zero and negatives.
    const double whole = round_even(score).raw();
    if (!(whole > 0)) return "0";
    // Scores never come near 2^63; a runaway one is sent as the largest the board keeps.
    const double capped = std::min(whole, 9007199254740992.0);
    return std::to_string(static_cast<long long>(capped));
}

HttpRequest post_request(const BoardSettings& s, const ModeInfo& mode, std::string_view player, Num score,
                         FileBytes replay) {
    return {s.endpoint(),
            {{"tagid", s.tag(mode)},
             {"player", std::string(player)},
             {"score", score_text(score)},
             {"rules", std::to_string(rules_version)}},
            std::move(replay)};
}

HttpRequest scores_request(const BoardSettings& s, const ModeInfo& mode) {
    return {s.endpoint(), {{"tagid", s.tag(mode)}, {"getscore", "10"}}};
}

HttpGet replay_request(const BoardSettings& s, std::int64_t replay) {
    return {s.endpoint(), "/replay/" + std::to_string(replay), largest_packed_replay, longest_records_bytes};
}

void update_score(World& w, const ModeInfo& mode, std::string_view player, Num score) {
    const BoardSettings* board = board_of(w);
    // Returns before `read_after_writes`, so the replay file is not asked for when nothing will be
    // posted.
    if (!w.http || !board || !board->serves(mode)) return;
    w.http->post(post_request(*board, mode, player, score,
                              w.storage().read_after_writes(mode.lastreplay, max_posted_replay)));
}

std::uint64_t get_score(World& w, const ModeInfo& mode) {
    const BoardSettings* board = board_of(w);
    if (!w.http || !board || !board->serves(mode)) return 0;
    return w.http->post(scores_request(*board, mode));
}

}  // namespace quorvex

namespace quorvex {

std::uint64_t get_replay(World& w, std::int64_t replay) {
    const BoardSettings* board = board_of(w);
    // Needs the endpoint alone: a replay is fetched by its number, without a mode's tag.
    if (!w.http || !board || board->endpoint().empty()) return 0;
    return w.http->get(replay_request(*board, replay));
}

}  // namespace quorvex
