#pragma once
// The leaderboards page: the table of a mode's ten best at the online board, the buttons
// that ask for each mode's table, and the nickname the game posts with. A row whose run the
// board keeps can be chosen, by the pointer or by the keys' frame, to watch that run as a
// playback.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "art/board_sprites.h"
#include "frontend/keyfocus.h"
#include "frontend/touchbutton.h"
#include "shared/mode_table.h"

namespace quorvex {

// The table and the only listener of the board's replies. Each opening starts it empty and
// asks for Rush.
// Back from watching one of its entries, the page shows the board that entry was on.
class leadercontrol final : public Instance {
public:
    void create() override;
    void http_reply(const HttpReply& reply) override;
    void draw(Canvas& canvas) const override;

    // Sends the mode's request for its ten best; its reply is the one the table waits for.
    void ask(const ModeInfo& mode);

    std::array<std::string, 10> board_player;  // row 1 is board_player[0]
    std::array<Num, 10> board_score;
    std::array<bool, 10> board_verified{};                 // the board played the run back to its score
    // The number the board keeps the row's run under; 0 for a row without one (the board
    // numbers runs from 1). A plain number, not an optional: every byte of the table is a
    // value the game set.
    std::array<std::int64_t, 10> board_replay{};
    // Only the answer to the latest request fills the table: a late answer to an earlier
    // one (another mode, or a visit before this one) would show the wrong board under the
    // heading.
    std::uint64_t awaited = 0;
    Mode awaited_mode = Mode::rush;
    Mode shown_mode = Mode::rush;  // whose board the rows are

private:
    // One choosable row for each entry with a replay, in place of the last table's.
    void place_entries();
};

// The place of row `rank` (1 to 10) on the page, round its rank, name and score.
[[nodiscard]] FocusBox board_row_box(const leadercontrol& table, int rank);

// A row of the table whose run can be watched. A press on the row and a release on it, as
// on a touch button, or Enter or A with the keys' frame on it, download the run.
class boardentry final : public Instance, public Focusable {
public:
    boardentry(int rank, std::int64_t replay, Mode mode) : rank(rank), replay(replay), mode(mode) {}
    void mouse_pressed() override;
    void mouse_released() override;
    void draw(Canvas&) const override {}  // the table draws the row

    [[nodiscard]] FocusBox focus_box() const override;
    void focus_accept() override { choose(); }

    const int rank;
    const std::int64_t replay;
    const Mode mode;
    Num touched = 0;

private:
    [[nodiscard]] bool under_pointer() const;
    void choose();
};

// The download of a chosen entry's run. Once it has come, and its first record is one a
// run can make, the entry's arena plays it; otherwise "Replay not available" shows for two
// seconds and nothing else changes. A later choice replaces an earlier one still on its way.
class boardwatch final : public Instance {
public:
    // The reply is only taken in; the step acts on it.
    void http_reply(const HttpReply& reply) override;
    void step() override;
    void watch(std::int64_t replay, Mode mode);

    std::uint64_t awaited = 0;  // the download waited for; 0 for none
    Mode mode = Mode::rush;

private:
    enum class Came : unsigned char { nothing, records, failure };
    Came came_ = Came::nothing;
    ReplayRecords records_;
};

// Empties the table and forgets any awaited reply.
void getscore_create(leadercontrol& table);
void getscore_draw(const leadercontrol& table, Canvas& canvas);

// The page's texts: the title, the mode shown and the buttons' labels.
class leadertext final : public Instance {
public:
    void draw(Canvas& canvas) const override;
};

// The three mode buttons: a press sets the heading at once, the rows follow the reply.
template <Mode M>
class showscores final : public touchbutton {
public:
    showscores();
    void create() override;

private:
    void action() override;
};
using showrushscores = showscores<Mode::rush>;
using showendscores = showscores<Mode::endless>;
using showpacscores = showscores<Mode::pacifism>;

// Opens the nickname dialog.
class setname final : public touchbutton {
public:
    setname() : touchbutton(sprites::button_setname, Placement::view) {}
    void create() override;

private:
    void action() override;
};

// Letters A-Z, a-z and digits, in their order, the first 10 of them.
[[nodiscard]] std::string nickname_filter(std::string_view entered);

// The nickname dialog over the page: the prompt, the text being typed and a caret. It
// starts with the current name; Enter keeps the filtered text as the new name, Escape or
// gamepad B leaves the old one.
class namedialog final : public Instance {
public:
    static constexpr std::size_t max_typed = 32;  // characters; the filter keeps 10 anyway

    namedialog() = default;
    // A dialog gone any other way than by Enter or Escape still gives the keyboard back.
    ~namedialog() override;
    void create() override;
    void begin_step() override;
    void end_step() override;
    void draw(Canvas& canvas) const override;

    std::string text;

private:
    void close();
    TextEntry* entry_ = nullptr;  // on while this is set
};

// The keys' and the gamepad's frame over the page's buttons, in reading order. It stands
// still while the nickname dialog has the keys.
class leaderfocus final : public pagefocus {
public:
    // The page's buttons in reading order, then the rows that can be watched from the top,
    // then the back button.
    [[nodiscard]] std::vector<Focusable*> controls() const override;
    // Rows come and go with the replies, which arrive before the frame's steps: a frame on
    // a control that is still there stays on it.
    void begin_step() override;
    void end_step() override;

    InstanceRef kept;  // what the frame stood on at the end of the last step

private:
    [[nodiscard]] bool held() const override;
};

}  // namespace quorvex
