#include "frontend/display_setup.h"

#include <algorithm>
#include <cmath>

#include "shared/savefile.h"
#include "shared/screenflash.h"

namespace quorvex {

namespace {

constexpr double smallest_w = 640, smallest_h = 360;

Num usable(Num v, double smallest) {
    if (!std::isfinite(v.raw())) v = smallest;
    return max_num(round_even(v), smallest);
}

// The menu's choice of window, before the window is touched: the desktop builds open at
// 1280 x 720 (in full screen if the player left it so), the store app at its stored size or
// the display's.
struct MenuWindow {
    Num resw = 1280, resh = 720, fullscreen = 0;
};

MenuWindow menu_window(PlatformKind kind, const Display& d, Storage& storage) {
    MenuWindow m;
    if (is_desktop(kind)) {
        m.fullscreen = SaveFile(storage).read("fullscreen", 0);
    } else if (kind == PlatformKind::storeapp) {
        SaveFile save(storage);
        m.resw = save.read("resw", d.display_width());
        m.resh = save.read("resh", d.display_height());
    }
    keep_window_usable(m.resw, m.resh);
    return m;
}

}  // namespace

void keep_window_usable(Num& w, Num& h) {
    w = usable(w, smallest_w);
    h = usable(h, smallest_h);
}

WindowSize window_within_display(Num resw, Num resh, const Display& display) {
    const double w = resw.raw(), h = resh.raw();
    const int dw = display.display_width(), dh = display.display_height();
    // A display that tells no size cannot be fitted into.
    const double k = std::min({1.0, dw > 0 ? dw / w : 1.0, dh > 0 ? dh / h : 1.0});
    return {static_cast<int>(std::lround(w * k)), static_cast<int>(std::lround(h * k))};
}

WindowSetup opening_window(PlatformKind kind, const Display& display, Storage& storage) {
    // The phones' window is the display; the menu leaves it alone.
    if (is_phone(kind)) return {display.display_width(), display.display_height(), false};
    const MenuWindow m = menu_window(kind, display, storage);
    const WindowSize size = window_within_display(m.resw, m.resh, display);
    return {size.w, size.h, m.fullscreen.on() && is_desktop(kind)};
}

void fit_front_view(World& w, Num window_w, Num window_h) {
    if (window_w <= 0 || window_h <= 0) return;  // a display that tells no size keeps the view
    ViewRect& v = w.view;
    v.w = 854;
    v.h = (window_h * 854 / window_w).raw();
    v.y = ((w.room_height - v.h) / 2).raw();
}

void menures::create() {
    world().create<screenflash>(0, 0);
    const MenuWindow m = menu_window(platform(), world().display(), world().storage());
    AppState& a = app();
    a.resw = m.resw;
    a.resh = m.resh;
    a.fullscreen = m.fullscreen;
}

void menures::step() {
    if (stepped_) return;
    stepped_ = true;
    AppState& a = app();
    Display& d = world().display();
    if (is_phone(platform())) {
        fit_front_view(world(), d.display_width(), d.display_height());
        return;
    }
    fit_front_view(world(), a.resw, a.resh);
    if (!a.resset.on()) {
        const WindowSize size = window_within_display(a.resw, a.resh, d);
        d.set_window_size(size.w, size.h);
        if (a.fullscreen.on() && is_desktop(platform())) d.set_fullscreen(true);
        a.resset = 1;
    }
}

void resolutiontest::create() {
    ViewRect& v = world().view;
    const AppState& a = app();
    auto set = [&v](double w, double h) {
        v.w = w;
        v.h = h;
    };
    if (platform() == PlatformKind::android) {
        set(1024, 576);
        return;
    }
    if (platform() == PlatformKind::ios) {
        const int dw = world().display().display_width(), dh = world().display().display_height();
        if ((dw == 480 && dh == 320) || (dw == 960 && dh == 640)) set(624, 416);
        else if (dw == 1136 && dh == 640) set(738, 416);
        else if ((dw == 1024 && dh == 768) || (dw == 2048 && dh == 1536)) set(1024, 768);
        return;
    }
    // Bigger windows see more of the arena, in three steps, always in the window's shape.
    if (a.resw >= 800 && a.resh >= 600) set(1024, (a.resh * 1024 / a.resw).raw());
    else if (a.resw >= 640 && a.resh >= 360) set(854, (a.resh * 854 / a.resw).raw());
    else if (a.resw >= 480 && a.resh >= 320) set(624, (a.resh * 624 / a.resw).raw());
}

}  // namespace quorvex
