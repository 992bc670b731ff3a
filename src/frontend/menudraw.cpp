#include "frontend/menudraw.h"

#include <array>

#include "art/frontend_sprites.h"
#include "shared/accept.h"
#include "frontend/buttons.h"
#include "frontend/menurow.h"
#include "shared/mode_table.h"

namespace quorvex {

namespace {

const std::array<menudraw::Entry, menudraw::entries> list{{
    {Font::large, 76, 174},
    {Font::large, 76, 212},
    {Font::large, 76, 250},
    {Font::regular, 76, 292},
    {Font::regular, 76, 318},
    {Font::regular, 76, 344},
    {Font::regular, 76, 370},
    {Font::regular, 76, 396},
}};

// The music entry ignores A this long after the screen starts or the music was switched, so
// a held or bouncing button cannot flip it back at once.
constexpr int music_guard = 15;

}  // namespace

const menudraw::Entry& menudraw::entry(int position) {
    return list[static_cast<std::size_t>(position - 1)];
}

namespace {

// The list starts with the three modes, in the table's order.
const ModeInfo* mode_at(int position) {
    return position >= 1 && position <= static_cast<int>(mode_table.size())
               ? &mode_table[static_cast<std::size_t>(position - 1)]
               : nullptr;
}

}  // namespace

std::string_view menudraw::text(int position) const {
    if (const ModeInfo* m = mode_at(position)) return m->title;
    switch (position) {
        case 4: return "STATS";
        case 5: return app().musicmute.on() ? "MUSIC OFF" : "MUSIC ON";
        case 6: return "HELP";
        case 7: return "CREDITS";
        default: return "QUIT";
    }
}

void menudraw::step() {
    counter += 1;
    mutecounter += 1;

    Num& selector = app().selectorpos;
    if (input().was_pressed(Key::down)) selector += 1;
    if (input().was_pressed(Key::up)) selector -= 1;

    // The stick is read every fourth frame, so a held stick walks the list at a readable pace.
    if (counter > 3) {
        const double stick = input().pad(app().gpi.whole()).left_y;
        if (stick < -0.7) selector -= 1;
        if (stick > 0.7) selector += 1;
        counter = 0;
    }

    if (selector > entries) selector = 1;
    if (selector < 1) selector = entries;

    // While the bottom row holds the red frame, Enter and A are the row's.
    if (accept_pressed(*this) && !menu_row_has_focus(world())) act(selector.whole());
}

void menudraw::act(int position) {
    if (const ModeInfo* m = mode_at(position)) {
        world().goto_screen(m->arena);
        return;
    }
    switch (position) {
        case 4: world().goto_screen(Screen::stats); break;
        case 5:
            if (mutecounter > music_guard) {
                toggle_music(world());
                mutecounter = 0;
            }
            break;
        case 6: world().goto_screen(Screen::help); break;
        case 7: world().goto_screen(Screen::credits); break;
        default: world().goto_screen(Screen::quitconfirm); break;
    }
}

void menudraw::draw(Canvas& canvas) const {
    const ViewRect& v = world().view;
    for (int k = 1; k <= entries; ++k) {
        const Entry& e = entry(k);
        canvas.text(e.font, v.x + e.x, v.y + e.y, text(k), Align::left, white, 1);
    }
    const int selected = app().selectorpos.whole();
    const Entry& e = entry(selected);
    if (!menu_row_has_focus(world())) canvas.text(e.font, v.x + e.x, v.y + e.y, text(selected), Align::left, red, 1);

    const SpriteInfo* picture = selected == 1   ? &sprites::rush_picture
                                : selected == 2 ? &sprites::endless_picture
                                : selected == 3 ? &sprites::pacifism_picture
                                                : nullptr;
    if (picture) canvas.sprite(*picture, 0, v.x + 480, v.y + 200, 1.65, 1.65, 0, white, 0.75);
}

}  // namespace quorvex
