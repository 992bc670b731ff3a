/*
 * Turns a path into a browser's reply. The page's HTML comes from the ready boards, and a replay's
 * bytes are read from the store on each request, with a file name that uses the mode listed on the
 * current page.
 */
#include "web_pages.h"

#include <limits>

#include "platform/zlib/packed_replay.h"

namespace quorvex::board {

WebPages::WebPages(const ReadyBoards& ready, const Store& store) : ready_(ready), store_(store) {}

bool WebPages::serves(std::string_view path) {
    return path == page_path || path.starts_with(replay_prefix);
}

WebReply WebPages::get(std::string_view path) const {
    if (path == page_path) return {{200, ready_.page()->html, "text/html; charset=utf-8"}, {}};
    // Needs a path that serves() accepted, since substr throws on one shorter than the prefix.
    // "/replay/42" leaves "42".
    return replay(path.substr(replay_prefix.size()));
}

WebReply WebPages::replay(std::string_view id_text) const {
    std::int64_t id = 0;
    if (!parse_whole(id_text, std::numeric_limits<std::int64_t>::max(), id))
        return {refusal(404, "not found"), {}};
    std::optional<std::string> bytes;
    try {
        bytes = store_.replay(id);
    } catch (const StoreError&) {
        // A store that fails gives 503, kept apart from the 404 for an id without a replay.
        return {refusal(503, "replays cannot be read now"), {}};
    }
    if (!bytes) return {refusal(404, "not found"), {}};
    // The mode in the name says what to give --mode; a replay no longer on the page (it
    // dropped below the best shown) goes without it.
    const auto page = ready_.page();
    const auto mode = page->replay_modes.find(id);
    // Entry 42 listed under mode rush is saved as quorvex-rush-42.replay, and as quorvex-42.replay
    // when not listed.
    const std::string name = mode == page->replay_modes.end()
                                 ? "quorvex-" + std::to_string(id) + ".replay"
                                 : "quorvex-" + mode->second + "-" + std::to_string(id) + ".replay";
    return {{200, std::move(*bytes), std::string(packed_replay_type)},
            "attachment; filename=\"" + name + "\""};
}

}  // namespace quorvex::board
