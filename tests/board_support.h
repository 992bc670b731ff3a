#pragma once
// The online board's doubles wired into a headless World: a scripted server, a text entry,
// a game service and a board configured with tags of the service's form.
#include <string>
#include <vector>

#include "harness.h"
#include "platform/online_doubles.h"
#include "shared/board.h"

namespace quorvex::testing {

inline constexpr const char* test_endpoint = "http://board.test/handle_score.php";

// A tag as the service makes them: ten letters or digits, the mode's id, five more.
inline std::string test_tag(const ModeInfo& m) { return "q7x2k9m4p1" + std::string(m.id) + "h3n8z"; }

struct OnlineDoubles {
    OnlineDoubles() {
        board.set(BoardSettings::endpoint_setting, test_endpoint);
        for (const ModeInfo& m : mode_table) board.set(m.board_tag_setting, test_tag(m));
    }
    void wire(World& w) {
        w.http = &http;
        use_board(w, &board);
        w.gameservice = &gameservice;
        w.textentry = &textentry;
    }
    // The address a post of this mode, name and score goes to.
    [[nodiscard]] static std::string post_of(Mode m, const std::string& encoded_name, const std::string& score) {
        return std::string(test_endpoint) + "?tagid=" + test_tag(mode_info(m)) + "&player=" + encoded_name +
               "&score=" + score;
    }
    [[nodiscard]] static std::string ask_of(Mode m) {
        return std::string(test_endpoint) + "?tagid=" + test_tag(mode_info(m)) + "&getscore=10";
    }

    ScriptedHttp http;
    BoardSettings board;
    ScriptedGameService gameservice;
    ScriptedTextEntry textentry;
};

}  // namespace quorvex::testing
