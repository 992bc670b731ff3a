#pragma once
// The platform's own game service (Game Center on iOS): the operations the game uses.
// Whatever it does behind them (its log-in sheet, its leaderboard view) is the platform's.
#include <string_view>

namespace quorvex {

class GameService {
public:
    virtual ~GameService() = default;
    virtual void log_in() = 0;
    virtual void log_out() = 0;
    // Asked each time: the game keeps no state of its own about the service.
    [[nodiscard]] virtual bool available() = 0;
    virtual void post_score(std::string_view leaderboard, double score) = 0;
    virtual void show_leaderboards() = 0;
};

}  // namespace quorvex
