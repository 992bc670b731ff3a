#pragma once
// The leaderboards page: the table of a mode's ten best at the online board, the buttons
// that ask for each mode's table, and the nickname the game posts with.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "art/board_sprites.h"
#include "frontend/keyfocus.h"
#include "frontend/touchbutton.h"
#include "shared/mode_table.h"

namespace quorvex {

// The table and the only listener of the board's replies. Each opening starts it empty and
// asks for Rush.
class leadercontrol final : public Instance {
public:
    void create() override;
    void http_reply(const HttpReply& reply) override;
    void draw(Canvas& canvas) const override;

    // Sends the mode's request for its ten best; its reply is the one the table waits for.
    void ask(const ModeInfo& mode);

    std::array<std::string, 10> board_player;  // row 1 is board_player[0]
    std::array<Num, 10> board_score;
    // Only the answer to the latest request fills the table: a late answer to an earlier
    // one (another mode, or a visit before this one) would show the wrong board under the
    // heading.
    std::uint64_t awaited = 0;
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
private:
    [[nodiscard]] bool held() const override;
};

}  // namespace quorvex
