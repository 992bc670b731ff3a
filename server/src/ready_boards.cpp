#include "ready_boards.h"

#include <nlohmann/json.hpp>

namespace quorvex::board {

std::string rows_json(const std::vector<Entry>& rows, std::size_t count) {
    // In the order the game has always read: who and what score first.
    auto list = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < rows.size() && i < count; ++i)
        list.push_back({{"player", rows[i].player},
                        {"score", rows[i].score},
                        {"verified", rows[i].verified},
                        {"replay", rows[i].replay ? nlohmann::ordered_json(*rows[i].replay) : nlohmann::ordered_json()}});
    // Names are checked as UTF-8 when posted; replacing is only a guard for old rows.
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

ReadyBoards::ReadyBoards(const Store& store) : store_(store) {
    for (const auto& b : store_.boards()) refresh(b.id);
}

void ReadyBoards::refresh(std::int64_t board) {
    auto view = std::make_shared<View>();
    view->rows = store_.best(board, max_rows);
    view->json = rows_json(view->rows, view->rows.size());
    std::lock_guard lock(mutex_);
    views_[board] = std::move(view);
}

std::shared_ptr<const ReadyBoards::View> ReadyBoards::view(std::int64_t board) const {
    std::lock_guard lock(mutex_);
    const auto it = views_.find(board);
    return it == views_.end() ? nullptr : it->second;
}

}  // namespace quorvex::board
