/*
 * Turns the store's rows into finished replies that a read takes by copying a pointer. refresh()
 * reads a board's rows once, cuts the JSON view from the front of them and hands the whole list to
 * make_page(), which renders the page anew from the lists of all boards. Views and pages are built
 * aside and swapped in whole, so a reader holding an old one keeps it intact until it lets go.
 */
#include "ready_boards.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "board_page.h"
#include "shared/mode_table.h"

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

ReadyBoards::ReadyBoards(const Store& store) : store_(store), page_(std::make_shared<Page>()) {
    const auto boards = store_.boards();
    for (const auto& info : mode_table)
        for (const auto& b : boards)
            if (b.mode_id == info.id) boards_.emplace_back(b.id, b.mode_id);
    // boards_ must be full by now, since each refresh renders a page by walking it; boards not yet
    // read show no rows until their turn.
    for (const auto& b : boards) refresh(b.id);
}

void ReadyBoards::refresh(std::int64_t board) {
    std::vector<Entry> best = store_.best(board, page_rows);
    auto view = std::make_shared<View>();
    // One read serves both: of 37 rows the view takes the first 10 and the page all 37; of 4, both
    // take 4.
    view->rows.assign(best.begin(), best.begin() + std::min<std::ptrdiff_t>(best.size(), max_rows));
    view->json = rows_json(view->rows, view->rows.size());
    {
        std::lock_guard lock(mutex_);
        views_[board] = std::move(view);
    }
    make_page(board, std::move(best));
}

void ReadyBoards::make_page(std::int64_t board, std::vector<Entry> rows) {
    // Held through the rendering, so the later of two pages also holds the rows of the earlier.
    // mutex_ is taken inside it, never the other way round.
    std::lock_guard making(page_mutex_);
    page_rows_[board] = std::move(rows);
    auto page = std::make_shared<Page>();
    std::vector<PageBoard> shown;
    for (const auto& [id, mode_id] : boards_) {
        PageBoard& b = shown.emplace_back();
        for (const auto& info : mode_table)
            if (info.id == mode_id) b.title = info.name;
        for (const Entry& e : page_rows_[id]) {
            b.rows.push_back({e.player, e.score, e.verified, e.at_ms, e.replay});
            if (e.replay) page->replay_modes[*e.replay] = mode_id;
        }
    }
    page->html = board_page(shown);
    std::lock_guard lock(mutex_);
    page_ = std::move(page);
}

std::shared_ptr<const ReadyBoards::Page> ReadyBoards::page() const {
    std::lock_guard lock(mutex_);
    return page_;
}

std::shared_ptr<const ReadyBoards::View> ReadyBoards::view(std::int64_t board) const {
    std::lock_guard lock(mutex_);
    const auto it = views_.find(board);
    return it == views_.end() ? nullptr : it->second;
}

}  // namespace quorvex::board
