#pragma once
// The online score board as the game talks to it: its settings and the two requests, each
// the board's address and the fields of its query (the platform builds the address).
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "core/world.h"
#include "platform/http.h"
#include "shared/mode_table.h"

namespace quorvex {

// The board's address and its three tags. They come with the build and may be replaced
// by the player's own file; a tag lets whoever holds it post to that board, so it is
// never printed, logged or shown.
class BoardSettings {
public:
    static constexpr std::string_view endpoint_setting = "board_endpoint";

    BoardSettings() = default;
    // Takes the four settings the board knows from `values` (others are ignored); a
    // setting `values` lacks keeps what it had.
    void apply(const std::map<std::string, std::string, std::less<>>& values);
    void set(std::string_view setting, std::string value);

    [[nodiscard]] const std::string& endpoint() const { return endpoint_; }
    [[nodiscard]] const std::string& tag(const ModeInfo& mode) const;
    // Whether anything may be sent for this mode: no endpoint or no tag, no request.
    [[nodiscard]] bool serves(const ModeInfo& mode) const;

private:
    std::string endpoint_;
    std::array<std::string, mode_table.size()> tags_;
};

// A score as the board reads it: a whole decimal number, no separators, no sign.
[[nodiscard]] std::string score_text(Num score);

// The longest run's records sent with a post: a day of frames, far beyond any real run.
inline constexpr std::size_t max_posted_replay = std::size_t{64} << 20;

// A post of a score, with the rules the run was played by; `replay` is the run's records
// on their way from the storage.
[[nodiscard]] HttpRequest post_request(const BoardSettings& s, const ModeInfo& mode, std::string_view player,
                                       Num score, FileBytes replay = {});
[[nodiscard]] HttpRequest scores_request(const BoardSettings& s, const ModeInfo& mode);
// The download of the replay the board keeps under `replay`: beside the score handler, at
// the path "/replay/" and the number.
[[nodiscard]] HttpGet replay_request(const BoardSettings& s, std::int64_t replay);

// The board the program hands the game's instances; without one nothing is sent.
inline void use_board(World& w, const BoardSettings* board) { w.attach(board); }
[[nodiscard]] inline const BoardSettings* board_of(const World& w) { return w.attached<const BoardSettings>(); }

// Posts a score to the mode's board (the game-over screens' post), with the run's records:
// the mode's last-run file as it stands once the recording's last write has landed, read
// off the frame. Fire and forget: the reply is not used.
void update_score(World& w, const ModeInfo& mode, std::string_view player, Num score);
// Asks the mode's board for its ten best; the number of the request, or 0 when nothing
// was sent (no network, no board configured).
std::uint64_t get_score(World& w, const ModeInfo& mode);
// Downloads the replay of a board entry; the number of the request, or 0 when nothing was
// sent (no network, no board configured).
std::uint64_t get_replay(World& w, std::int64_t replay);

}  // namespace quorvex
