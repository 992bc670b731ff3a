#pragma once
// What a browser reads from the service: the boards' page at "/", as made ready with every
// change of a board, and an entry's replay at "/replay/N", as a file to keep and watch with
// `quorvex --replay FILE --mode MODE` (the game reads the packed bytes as they are).
#include <string>
#include <string_view>

#include "ready_boards.h"
#include "score_handler.h"
#include "store.h"

namespace quorvex::board {

inline constexpr const char* page_path = "/";
inline constexpr std::string_view replay_prefix = "/replay/";

struct WebReply {
    Reply reply;
    std::string disposition;  // how a download is to be saved; empty for the page
};

class WebPages {
public:
    WebPages(const ReadyBoards& ready, const Store& store);

    // The path is the page's or a replay's, whatever the method.
    [[nodiscard]] static bool serves(std::string_view path);
    // The reply to a GET of `path`, one that serves() takes: the page, a replay, or 404 for
    // an id that is not a number of digits or that no entry holds.
    [[nodiscard]] WebReply get(std::string_view path) const;

private:
    [[nodiscard]] WebReply replay(std::string_view id) const;

    const ReadyBoards& ready_;
    const Store& store_;
};

}  // namespace quorvex::board
