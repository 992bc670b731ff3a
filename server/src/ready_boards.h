#pragma once
// Each board's reply to the game's request for its best, and the boards' web page, made
// ready. A board's best changes only when a post is kept, so reads are answered from here,
// never from the database: the reply and the page are made again after each commit that
// changed the board.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "store.h"

namespace quorvex::board {

inline constexpr int max_rows = 10;
inline constexpr int page_rows = 100;  // the best of each board on the web page

// The JSON the game reads: [{"player":NAME,"score":N,"verified":B,"replay":ID}, ...], best
// first; "replay" is null for an entry that keeps none. The game reads the first two keys.
[[nodiscard]] std::string rows_json(const std::vector<Entry>& rows, std::size_t count);

class ReadyBoards {
public:
    struct View {
        std::vector<Entry> rows;  // the best max_rows, best first
        std::string json;         // rows_json of all of them
    };
    struct Page {
        std::string html;  // every board's best page_rows, in the modes' order
        // The mode id ("rush") of each replay linked from the page, by its id.
        std::map<std::int64_t, std::string> replay_modes;
    };

    // Reads every board of the store once.
    explicit ReadyBoards(const Store& store);

    // Reads the board's best again and replaces its reply.
    void refresh(std::int64_t board);
    // The board's reply as it stands; null for a board the store does not have.
    [[nodiscard]] std::shared_ptr<const View> view(std::int64_t board) const;
    // The web page as it stands; never null.
    [[nodiscard]] std::shared_ptr<const Page> page() const;

private:
    void make_page(std::int64_t board, std::vector<Entry> rows);

    const Store& store_;
    // Each board's id and mode id, in the modes' order (never its tag: the page shows none).
    std::vector<std::pair<std::int64_t, std::string>> boards_;
    mutable std::mutex mutex_;  // held only to copy or swap a pointer
    std::map<std::int64_t, std::shared_ptr<const View>> views_;
    std::shared_ptr<const Page> page_;
    std::mutex page_mutex_;  // one page made at a time
    std::map<std::int64_t, std::vector<Entry>> page_rows_;  // under page_mutex_
};

}  // namespace quorvex::board
