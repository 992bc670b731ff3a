#pragma once
// The online board's doubles wired into a headless World: a scripted server, a text entry,
// a game service and a board configured with tags of the service's form.
#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/online_doubles.h"
#include "shared/board.h"
#include "shared/rules_version.h"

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
    // The request a post of this mode, name and score makes: with the rules it was played
    // by, and a replay (which compares by its presence only).
    [[nodiscard]] static HttpRequest post_of(Mode m, const std::string& name, const std::string& score) {
        std::promise<std::optional<std::string>> some;
        some.set_value(std::nullopt);
        return {test_endpoint,
                {{"tagid", test_tag(mode_info(m))},
                 {"player", name},
                 {"score", score},
                 {"rules", std::to_string(rules_version)}},
                some.get_future().share()};
    }
    [[nodiscard]] static HttpRequest ask_of(Mode m) {
        return {test_endpoint, {{"tagid", test_tag(mode_info(m))}, {"getscore", "10"}}};
    }

    ScriptedHttp http;
    BoardSettings board;
    ScriptedGameService gameservice;
    ScriptedTextEntry textentry;
};

// A request as a line of text (the endpoint, then each field unencoded), for tests that
// list requests among other things, and for gtest's messages.
inline std::string shown(const HttpRequest& r) {
    std::string text = r.endpoint;
    for (const auto& [name, value] : r.query) text += " " + name + "=" + value;
    if (r.replay.valid()) text += " with a replay";
    return text;
}

}  // namespace quorvex::testing

namespace quorvex {
inline void PrintTo(const HttpRequest& r, std::ostream* os) { *os << testing::shown(r); }
}  // namespace quorvex
