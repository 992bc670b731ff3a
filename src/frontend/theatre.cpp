#include "frontend/theatre.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "art/frontend_sprites.h"
#include "frontend/buttons.h"
#include "frontend/layout.h"

namespace quorvex {

namespace {

// The three pictures stand in a row, at 1.5 times their size; each mode's pair of buttons
// sits on the left of its picture, "Last" above "Best".
constexpr double picture_y = 224;
constexpr double picture_scale = 1.5;
constexpr double picture_alpha = 0.4;
constexpr std::array<double, 3> picture_x{64, 307, 550};
constexpr double button_dx = 20;
constexpr std::array<double, 2> button_y{252, 308};

const SpriteInfo& picture_of(Mode m) {
    switch (m) {
        case Mode::rush: return sprites::rush_picture;
        case Mode::endless: return sprites::endless_picture;
        case Mode::pacifism: return sprites::pacifism_picture;
    }
    return sprites::endless_picture;
}

// The mode's place in the row: the mode table's order, which is the main menu's.
std::size_t column_of(Mode m) {
    for (std::size_t k = 0; k < mode_table.size(); ++k)
        if (mode_table[k].mode == m) return k;
    return 0;
}

// Calls f on each of the six buttons in the screen.
template <class F>
void each_theatre_button(World& w, F&& f) {
    w.each<rushplayrecent>(f);
    w.each<rushplayhs>(f);
    w.each<endplayrecent>(f);
    w.each<endplayhs>(f);
    w.each<pacplayrecent>(f);
    w.each<pacplayhs>(f);
}

}  // namespace

// ---- the six buttons

TheatreButton::TheatreButton(Mode m, bool recent)
    : touchbutton(recent ? sprites::button_last : sprites::button_best, Placement::layout),
      mode(m), recent_(recent) {}

std::string_view TheatreButton::file() const {
    const ModeInfo& info = mode_info(mode);
    return recent_ ? info.lastreplay : info.bestreplay;
}

void TheatreButton::action() {
    // A file that is there but cannot be read (a folder of that name, no permission) is as
    // good as none: the notice, not a playback that ends before it starts.
    if (world().storage().exists(file()) && world().storage().open_read(file())) {
        app().replaying = 1;
        if (recent_) app().replayrecent = 1;
        world().goto_screen(mode_info(mode).arena);
    } else if (!world().exists<noreplay>()) {
        world().create<noreplay>(0, 0);
    }
}

void place_theatre_buttons(World& w) {
    auto at = [](Mode m, int row) {
        return std::pair{picture_x[column_of(m)] + button_dx, button_y[static_cast<std::size_t>(row)]};
    };
    auto place = [&w, &at]<class T>(Mode m, int row) {
        const auto [x, y] = at(m, row);
        w.create<T>(x, y);
    };
    place.operator()<rushplayrecent>(Mode::rush, 0);
    place.operator()<rushplayhs>(Mode::rush, 1);
    place.operator()<endplayrecent>(Mode::endless, 0);
    place.operator()<endplayhs>(Mode::endless, 1);
    place.operator()<pacplayrecent>(Mode::pacifism, 0);
    place.operator()<pacplayhs>(Mode::pacifism, 1);
}

// ---- the screen's texts

void replayscreentext::create() {
    if (!world().audio().music_playing("music_menu") && !app().musicmute.on())
        world().audio().play_music("music_menu", true);
}

void replayscreentext::draw(Canvas& canvas) const {
    for (const ModeInfo& info : mode_table)
        canvas.sprite(picture_of(info.mode), 0, picture_x[column_of(info.mode)], picture_y,
                      picture_scale, picture_scale, 0, white, picture_alpha);
    draw_title(world(), canvas, "Theatre");
    each_theatre_button(world(), [&canvas](const TheatreButton& b) { draw_label(canvas, b, b.label()); });
}

// ---- the notice

void ReplayNotice::create() { alarms[0] = frames; }

void ReplayNotice::alarm(int) { destroy(); }

void ReplayNotice::draw(Canvas& canvas) const {
    const ViewRect& v = world().view;
    canvas.text(Font::regular, v.x + v.w / 2, v.y + v.h - 64, text(), Align::center, white, 1);
}

// ---- the flag reset

void reset_replay_flags(AppState& a) {
    a.replaying = 0;
    a.replayrecent = 0;
    a.replay.close();
    a.boardreplay = nullptr;
}

void replayflagreset::create() { reset_replay_flags(app()); }

// ---- keyboard and gamepad focus

void theatrefocus::create() {
    column = 0;
    row = 0;
    shown = false;
    keys = FocusKeys{};
}

touchbutton* theatrefocus::focused() const {
    if (row == 2) return world().first<menu>();
    touchbutton* found = nullptr;
    each_theatre_button(world(), [&](TheatreButton& b) {
        if (static_cast<int>(column_of(b.mode)) == column && b.recent() == (row == 0)) found = &b;
    });
    return found;
}

void theatrefocus::move(int dx, int dy) {
    // Three columns of two, and the back button below them all.
    if (row < 2 && dx != 0) column = (column + dx + 3) % 3;
    row = std::clamp(row + dy, 0, 2);
}

// ---- videos

namespace {

std::string missing_text() {
    std::string s = "Videos need the ";
    s += VideoMaker::package;
    s += " package";
    return s;
}

}  // namespace

void theatrevideo::step() {
    if (VideoMaker* maker = world().videomaker) {
        const VideoMaker::State state = maker->poll();
        writing = state == VideoMaker::State::writing ? 1 : 0;
        if (writing.on()) progress = maker->progress();
        if (state == VideoMaker::State::done) show("Video saved: " + maker->video());
        if (state == VideoMaker::State::failed) show("The video could not be written");
        if (state == VideoMaker::State::missing) show(missing_text());
    }
    if (input().was_pressed(Key::v) || input().pad_pressed(app().gpi.whole(), PadButton::y)) ask_for_video();
}

void theatrevideo::ask_for_video() {
    // Only on a replay button the frame stands on.
    const theatrefocus* focus = world().first<theatrefocus>();
    const auto* button = focus && focus->shown ? dynamic_cast<TheatreButton*>(focus->focused()) : nullptr;
    if (!button || writing.on()) return;
    if (!world().storage().exists(button->file())) {
        if (!world().exists<noreplay>()) world().create<noreplay>(0, 0);
        return;
    }
    VideoMaker* maker = world().videomaker;
    if (!maker) {
        show(missing_text());
        return;
    }
    maker->start(button->file(), mode_info(button->mode).id);
    writing = 1;
    progress = 0;
}

void theatrevideo::show(std::string text) {
    notice = std::move(text);
    alarms[0] = notice_frames;
}

void theatrevideo::alarm(int) { notice.clear(); }

void theatrevideo::draw(Canvas& canvas) const {
    const ViewRect& v = world().view;
    // Below the mode pictures, above where "No Replay Saved" shows.
    const double mid = v.x + v.w / 2, top = v.y + v.h - 80;
    if (writing.on()) {
        constexpr double w = 240, h = 8;
        canvas.text(Font::small, mid, top - 20, "Writing video", Align::center, white, 1);
        canvas.rect(mid - w / 2, top, mid + w / 2, top + h, white, 0.8, true);
        canvas.rect(mid - w / 2, top, mid - w / 2 + w * std::clamp(progress.raw(), 0.0, 1.0), top + h, white, 0.8,
                    false);
    } else if (!notice.empty()) {
        canvas.text(Font::small, mid, top - 16, notice, Align::center, white, 1);
    }
}

// ---- in the arena

void replayindicator::create() {
    if (!app().replaying.on()) {
        destroy();
        return;
    }
    count = 0;
    opacity = 0;
    depth = -1000;
}

void replayindicator::step() {
    if (count < 30) {
        count += 1;
    } else if (count == 30) {
        opacity = opacity == 0 ? 0.6 : 0;
        count = 0;
    }
}

void replayindicator::draw(Canvas& canvas) const {
    const ViewRect& v = world().view;
    canvas.sprite(sprites::replay_badge, 0, v.x + v.w / 2, v.y + v.h - 128, 1, 1, 0, white, opacity.raw());
}

void replayescape::create() {
    if (!app().replaying.on() && !app().tilt.on()) {
        destroy();
        return;
    }
    sprite_index = &sprites::button_exit;
    image_speed = 0;
    image_index = 0;
    pointer_events = true;
    depth = -1000;
    touched = 0;
    step();
}

void replayescape::step() {
    const ViewRect& v = world().view;
    x = v.x + v.w - 76;
    y = v.y + v.h - 80;
    image_index = touched.on() ? 1 : 0;
}

void replayescape::mouse_pressed_on() { touched = 1; image_index = 1; }

void replayescape::mouse_leave() { touched = 0; image_index = 0; }

void replayescape::mouse_released_on() {
    if (!touched.on()) return;
    world().audio().stop_music();
    // A board entry's run was watched from the leaderboards page: it goes back there,
    // stick steering or not.
    const bool watched = watching_board_entry(app());
    if (app().replaying.on()) {
        app().replaying = 0;
        world().goto_screen(playback_home(app()));
    }
    // With stick steering there is no pad to pause by, so this is the way out to the menu,
    // from the player's own playback too.
    if (app().tilt.on() && !watched) world().goto_screen(Screen::menu);
}

}  // namespace quorvex
