/*
 * Makes the board.ini text for a game: the service's address, then the tags of the boards whose
 * modes the mode table knows.
 */
#include "board_config.h"

#include <unistd.h>

#include "board_server.h"
#include "shared/mode_table.h"

namespace quorvex::board {

std::string endpoint_for(const std::string& bind, int port) {
    std::string host = bind;
    if (bind == "0.0.0.0" || bind == "::" || bind.empty()) {
        char name[256] = {};
        host = gethostname(name, sizeof name - 1) == 0 && name[0] ? name : "localhost";
    } else if (bind.find(':') != std::string::npos) {
        // Brackets keep an IPv6 address's own colons apart from the one before the port.
        host = "[" + bind + "]";
    }
    return "http://" + host + ":" + std::to_string(port) + handler_path;
}

std::string board_ini(const std::vector<Board>& boards, const std::string& endpoint) {
    std::string out = "[board]\nboard_endpoint = " + endpoint + "\n";
    // Lines follow the table's order, not that of `boards`; a board with an unlisted mode_id gets
    // none.
    for (const auto& info : mode_table)
        for (const auto& b : boards)
            if (b.mode_id == info.id)
                out.append(info.board_tag_setting).append(" = ").append(b.tag).append("\n");
    return out;
}

}  // namespace quorvex::board
