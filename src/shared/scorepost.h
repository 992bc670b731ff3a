#pragma once
// Where a new best score goes when a game-over screen opens: the online score board on
// most builds, Game Center on iOS. Posting is fire and forget; the result screen never
// waits for an answer.
#include <string_view>

#include "core/num.h"

namespace quorvex {

class World;

class ScorePost {
public:
    virtual ~ScorePost() = default;
    // The online board's three posts, one per mode.
    virtual void update_endscore(std::string_view player, Num score) = 0;
    virtual void update_rushscore(std::string_view player, Num score) = 0;
    virtual void update_pacscore(std::string_view player, Num score) = 0;
    // Game Center.
    [[nodiscard]] virtual bool game_center_available() = 0;
    virtual void game_center_post(std::string_view leaderboard, Num score) = 0;
};

// Posts nothing: what a build without a board or game service posts through.
class NoScorePost final : public ScorePost {
public:
    void update_endscore(std::string_view, Num) override {}
    void update_rushscore(std::string_view, Num) override {}
    void update_pacscore(std::string_view, Num) override {}
    [[nodiscard]] bool game_center_available() override { return false; }
    void game_center_post(std::string_view, Num) override {}
};

// The world's score post, or a NoScorePost when the platform wired none.
ScorePost& score_post(World& world);

}  // namespace quorvex
