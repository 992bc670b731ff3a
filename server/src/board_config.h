#pragma once
// The lines a game needs in its board.ini to post to this service.
#include <string>
#include <vector>

#include "board_store.h"

namespace quorvex::board {

// The address a game should use for a service bound to `bind`: a wildcard bind is reached
// by this machine's name.
[[nodiscard]] std::string endpoint_for(const std::string& bind, int port);

[[nodiscard]] std::string board_ini(const std::vector<Board>& boards, const std::string& endpoint);

}  // namespace quorvex::board
