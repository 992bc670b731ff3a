#pragma once
// Each board's reply to the game's request for its best, made ready. A board's best changes
// only when a post is kept, so reads are answered from here, never from the database: the
// reply is made again after each commit that changed the board.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "store.h"

namespace quorvex::board {

inline constexpr int max_rows = 10;

// The JSON the game reads: [{"player":NAME,"score":N,"verified":B,"replay":ID}, ...], best
// first; "replay" is null for an entry that keeps none. The game reads the first two keys.
[[nodiscard]] std::string rows_json(const std::vector<Entry>& rows, std::size_t count);

class ReadyBoards {
public:
    struct View {
        std::vector<Entry> rows;  // the best max_rows, best first
        std::string json;         // rows_json of all of them
    };

    // Reads every board of the store once.
    explicit ReadyBoards(const Store& store);

    // Reads the board's best again and replaces its reply.
    void refresh(std::int64_t board);
    // The board's reply as it stands; null for a board the store does not have.
    [[nodiscard]] std::shared_ptr<const View> view(std::int64_t board) const;

private:
    const Store& store_;
    mutable std::mutex mutex_;  // held only to copy or swap a pointer
    std::map<std::int64_t, std::shared_ptr<const View>> views_;
};

}  // namespace quorvex::board
