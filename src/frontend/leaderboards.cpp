#include "frontend/leaderboards.h"

#include <algorithm>
#include <utility>

#include "frontend/buttons.h"
#include "frontend/layout.h"
#include "frontend/theatre.h"
#include "shared/accept.h"
#include "shared/board_reply.h"
#include "shared/replay_record.h"
#include "shared/savefile.h"
#include "shared/board.h"

namespace quorvex {

namespace {

const SpriteInfo& board_button(Mode m) {
    switch (m) {
        case Mode::rush: return sprites::button_board_rush;
        case Mode::endless: return sprites::button_board_endless;
        case Mode::pacifism: return sprites::button_board_pacifism;
    }
    return sprites::button_board_rush;
}

// The page's buttons and the table are for the web board; iOS has Game Center instead.
bool without_web_board(const Instance& i) { return i.platform() == PlatformKind::ios; }

}  // namespace

// ---- the table

namespace {

// UTF-8 characters in `s`; the start of the last one.
std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}
std::size_t last_character(const std::string& s) {
    std::size_t i = s.size();
    while (i > 0 && (static_cast<unsigned char>(s[--i]) & 0xC0) == 0x80) {
    }
    return i;
}

}  // namespace

void getscore_create(leadercontrol& table) {
    table.board_player.fill(std::string());
    table.board_score.fill(0);
    table.board_verified.fill(false);
    table.board_replay.fill(0);
    table.awaited = 0;
    table.world().each<boardentry>([](boardentry& e) { e.destroy(); });
}

namespace {

constexpr double row_height = 28;
[[nodiscard]] double row_top(const leadercontrol& table, int rank) { return table.y.raw() + 15 + row_height * rank; }

// The verified mark: a small tick after the score, in the grey-blue of the page's frames.
void draw_verified(Canvas& canvas, double x, double y) {
    constexpr Color tick{150, 190, 255};
    canvas.line(x, y + 6, x + 3, y + 10, tick, 0.8, 2);
    canvas.line(x + 3, y + 10, x + 9, y + 1, tick, 0.8, 2);
}

}  // namespace

FocusBox board_row_box(const leadercontrol& table, int rank) {
    const double x = table.x.raw(), top = row_top(table, rank);
    return {x - 208, top - 4, x + 276, top + row_height - 8};
}

namespace {

// The game's own names are ten letters, but a board may hold longer ones: such a name is
// cut, whole characters at a time, to end with "..." inside `room`.
std::string fitted(Canvas& canvas, const std::string& name, double room) {
    if (canvas.text_width(Font::small, name) <= room) return name;
    std::string cut = name;
    while (!cut.empty() && canvas.text_width(Font::small, cut + "...") > room) cut.erase(last_character(cut));
    return cut + "...";
}

}  // namespace

void getscore_draw(const leadercontrol& table, Canvas& canvas) {
    constexpr double gap = 16;  // between a cut name and its score
    const double x = table.x.raw();
    for (std::size_t i = 0; i < table.board_player.size(); ++i) {
        const double row = row_top(table, static_cast<int>(i) + 1);
        const std::string score = table.board_score[i] > 0 ? delimit(table.board_score[i]) : std::string();
        const double room = (x + 256) - (x - 160) - (score.empty() ? 0 : canvas.text_width(Font::small, score) + gap);
        canvas.text(Font::small, x - 200, row, std::to_string(i + 1), Align::left, white, 1);
        canvas.text(Font::small, x - 160, row, fitted(canvas, table.board_player[i], room), Align::left, white, 1);
        if (!score.empty()) canvas.text(Font::small, x + 256, row, score, Align::right, white, 1);
        if (table.board_verified[i]) draw_verified(canvas, x + 264, row);
    }
}

void leadercontrol::create() {
    getscore_create(*this);
    const ModeInfo* back = app().boardreplay ? mode_by_name(app().scoretitle) : nullptr;
    // Whatever the playback left: nothing plays on, nothing of it is held.
    reset_replay_flags(app());
    const ModeInfo& shown = back ? *back : mode_info(Mode::rush);
    app().scoretitle = std::string(shown.name);
    ask(shown);
}

void leadercontrol::ask(const ModeInfo& mode) {
    awaited = get_score(world(), mode);
    awaited_mode = mode.mode;
}

void leadercontrol::http_reply(const HttpReply& reply) {
    if (reply.request != awaited || reply.status != 200) return;
    const auto rows = read_board_reply(reply.body);
    if (!rows) return;
    // A board with fewer than ten entries leaves the rest of the table empty, not holding
    // what another mode's board showed there.
    getscore_create(*this);
    for (std::size_t i = 0; i < rows->size(); ++i) {
        board_player[i] = (*rows)[i].player;
        board_score[i] = (*rows)[i].score;
        board_verified[i] = (*rows)[i].verified;
        board_replay[i] = (*rows)[i].replay.value_or(0);
    }
    shown_mode = awaited_mode;
    place_entries();
}

void leadercontrol::place_entries() {
    for (std::size_t i = 0; i < board_replay.size(); ++i)
        if (board_replay[i] > 0) world().create<boardentry>(x, y, static_cast<int>(i) + 1, board_replay[i], shown_mode);
}

// ---- watching an entry

bool boardentry::under_pointer() const {
    const leadercontrol* table = world().first<leadercontrol>();
    if (!table) return false;
    const FocusBox b = board_row_box(*table, rank);
    const double px = world().mouse_x().raw(), py = world().mouse_y().raw();
    return px >= b.left && px < b.right && py >= b.top && py < b.bottom;
}

FocusBox boardentry::focus_box() const {
    const leadercontrol* table = world().first<leadercontrol>();
    return table ? board_row_box(*table, rank) : FocusBox{};
}

// Under the nickname dialog the rows take no press: it has the page.
void boardentry::mouse_pressed() { touched = under_pointer() && !world().exists<namedialog>() ? 1 : 0; }

void boardentry::mouse_released() {
    if (touched.on() && under_pointer()) choose();
    touched = 0;
}

void boardentry::choose() {
    if (boardwatch* w = world().first<boardwatch>()) w->watch(replay, mode);
}

void boardwatch::watch(std::int64_t replay, Mode m) {
    mode = m;
    awaited = get_replay(world(), replay);
    came_ = awaited == 0 ? Came::failure : Came::nothing;
}

namespace {

// Whether the records begin with one a run can make: a body that unpacked to anything
// else (nothing, text that is no replay) would end its playback before it began.
bool plays(const ReplayRecords& records) {
    const std::unique_ptr<TextReader> reader = records();
    return reader && read_replay_record(reader.get()).outcome == ReplayRead::Outcome::taken;
}

}  // namespace

void boardwatch::http_reply(const HttpReply& reply) {
    if (awaited == 0 || reply.request != awaited) return;
    awaited = 0;
    const bool good = reply.status == 200 && reply.records && plays(reply.records);
    came_ = good ? Came::records : Came::failure;
    records_ = good ? reply.records : ReplayRecords{};
}

void boardwatch::step() {
    const Came came = std::exchange(came_, Came::nothing);
    if (came == Came::failure && !world().exists<replayunavailable>()) world().create<replayunavailable>(0, 0);
    if (came != Came::records) return;
    app().boardreplay = std::exchange(records_, {});
    // The page comes back on the entry's board, whatever heading a later press had set.
    app().scoretitle = std::string(mode_info(mode).name);
    app().replaying = 1;
    app().replayrecent = 0;
    world().goto_screen(mode_info(mode).arena);
}

void leadercontrol::draw(Canvas& canvas) const { getscore_draw(*this, canvas); }

// ---- texts and buttons

void leadertext::draw(Canvas& canvas) const {
    World& w = world();
    draw_title(w, canvas, "Leaderboards");
    canvas.text(Font::regular, w.view.x + w.view.w - 24, w.view.y + 104, app().scoretitle, Align::right, white, 1);
    if (const auto* b = w.first<setname>()) draw_label(canvas, *b, "Set Name");
    if (const auto* b = w.first<showrushscores>()) draw_label(canvas, *b, "Rush");
    if (const auto* b = w.first<showendscores>()) draw_label(canvas, *b, "Endless");
    if (const auto* b = w.first<showpacscores>()) draw_label(canvas, *b, "Pacifism");
}

template <Mode M>
showscores<M>::showscores() : touchbutton(board_button(M), Placement::view) {}

template <Mode M>
void showscores<M>::create() {
    touchbutton::create();
    if (without_web_board(*this)) destroy();
}

namespace {

void show_board(World& w, const ModeInfo& mode) {
    if (leadercontrol* table = w.first<leadercontrol>()) table->ask(mode);
    w.app.scoretitle = std::string(mode.name);
}

}  // namespace

template <Mode M>
void showscores<M>::action() {
    show_board(world(), mode_info(M));
}

template class showscores<Mode::rush>;
template class showscores<Mode::endless>;
template class showscores<Mode::pacifism>;

void setname::create() {
    touchbutton::create();
    if (without_web_board(*this)) destroy();
}

void setname::action() {
    // Without a way to type there is no dialog to open.
    if (world().textentry && !world().exists<namedialog>()) world().create<namedialog>(0, 0);
}

// ---- the nickname dialog

std::string nickname_filter(std::string_view entered) {
    std::string kept;
    for (const char c : entered) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        if ((letter || digit) && kept.size() < 10) kept += c;
    }
    return kept;
}


void namedialog::create() {
    depth = -1000;  // over everything on the page
    text = app().playername;
    entry_ = world().textentry;
    entry_->start();
}

namedialog::~namedialog() {
    if (entry_) entry_->stop();
}

void namedialog::begin_step() {
    const Typing& t = input().typing;
    if (t.escape) {
        close();
        return;
    }
    for (int k = 0; k < t.backspaces && !text.empty(); ++k) text.erase(last_character(text));
    // Typed text is taken whole characters at a time, up to the limit.
    for (std::size_t i = 0; i < t.text.size();) {
        std::size_t len = 1;
        while (i + len < t.text.size() && (static_cast<unsigned char>(t.text[i + len]) & 0xC0) == 0x80) ++len;
        if (characters(text) < max_typed) text.append(t.text, i, len);
        i += len;
    }
    if (t.enter) {
        // Nothing left after the filter is no name: the board refuses an empty one, so the
        // player's every later post would be lost. Such an entry keeps the old name.
        if (std::string kept = nickname_filter(text); !kept.empty()) {
            app().playername = std::move(kept);
            SaveFile(world().storage()).write_text("playername", app().playername);
        }
        close();
    }
}

// A gamepad cannot type: its B leaves the dialog as Escape does. Only once every step has
// seen the dialog, so the page's frame, which stands still under it, does not take the
// same press as a way back to the menu.
void namedialog::end_step() {
    if (back_pressed(*this)) close();
}

void namedialog::close() {
    if (entry_) entry_->stop();
    entry_ = nullptr;
    destroy();
}

void namedialog::draw(Canvas& canvas) const {
    const ViewRect& v = world().view;
    canvas.rect(v.x, v.y, v.x + v.w, v.y + v.h, black, 0.6, false);
    const double cx = v.x + v.w / 2, cy = v.y + v.h / 2;
    const double left = cx - 200, top = cy - 60, right = cx + 200, bottom = cy + 50;
    canvas.rect(left, top, right, bottom, Color{12, 14, 34}, 0.95, false);
    canvas.rect(left, top, right, bottom, Color{70, 120, 255}, 1, true);
    canvas.text(Font::regular, left + 20, top + 16, "Enter your nickname:", Align::left, white, 1);
    canvas.rect(left + 20, top + 52, right - 20, top + 84, Color{70, 120, 255}, 0.8, true);
    const double tx = left + 28, ty = top + 58;
    canvas.text(Font::regular, tx, ty, text, Align::left, white, 1);
    // The caret blinks twice a second.
    if (world().frame_number() / 8 % 2 == 0) {
        const double cx2 = tx + canvas.text_width(Font::regular, text) + 2;
        canvas.line(cx2, ty, cx2, ty + canvas.text_height(Font::regular), white, 1, 2);
    }
}

// ---- keys and gamepad

bool leaderfocus::held() const { return world().exists<namedialog>(); }

void leaderfocus::end_step() {
    const auto* on = dynamic_cast<const Instance*>(focused());
    kept = on ? on->ref() : InstanceRef{};
}

void leaderfocus::begin_step() {
    Instance* was = kept ? world().find_any(kept) : nullptr;
    if (!was || dynamic_cast<Instance*>(focused()) == was) return;
    const std::vector<Focusable*> list = controls();
    for (std::size_t k = 0; k < list.size(); ++k)
        if (dynamic_cast<Instance*>(list[k]) == was) place = static_cast<int>(k);
}

std::vector<Focusable*> leaderfocus::controls() const {
    std::vector<Focusable*> all = pagefocus::controls();
    std::vector<Focusable*> rows;
    std::vector<Focusable*> after;
    std::erase_if(all, [&](Focusable* f) {
        auto* i = dynamic_cast<Instance*>(f);
        if (i && i->is<boardentry>()) rows.push_back(f);
        else if (i && i->is<menu>()) after.push_back(f);
        else return false;
        return true;
    });
    // The rows' boxes come from the ranks: in reading order they are in rank order.
    all.insert(all.end(), rows.begin(), rows.end());
    all.insert(all.end(), after.begin(), after.end());
    return all;
}

}  // namespace quorvex
