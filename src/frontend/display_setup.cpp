#include "frontend/display_setup.h"

#include <cmath>

#include "shared/savefile.h"

namespace quorvex {

namespace {

constexpr double smallest_w = 640, smallest_h = 360;

Num usable(Num v, double smallest, int display) {
    if (!std::isfinite(v.raw())) v = display > 0 ? display : smallest;
    const double top = display > 0 ? display : 1e9;
    return clamp_num(round_even(v), std::min(smallest, top), top);
}

}  // namespace

void keep_window_usable(Num& w, Num& h, const Display& display) {
    w = usable(w, smallest_w, display.display_width());
    h = usable(h, smallest_h, display.display_height());
}

void fit_front_view(World& w, Num window_w, Num window_h) {
    if (window_w <= 0 || window_h <= 0) return;  // a display that tells no size keeps the view
    ViewRect& v = w.view;
    v.w = 854;
    v.h = (window_h * 854 / window_w).raw();
    v.y = ((w.room_height - v.h) / 2).raw();
}

void menures::create() {
    // The screen flash of each opening of the menu joins here once the flash exists.
    AppState& a = app();
    a.resw = 1280;
    a.resh = 720;
    a.fullscreen = 0;
    Display& d = world().display();
    if (is_desktop(platform())) {
        a.fullscreen = SaveFile(world().storage()).read("fullscreen", 0);
    } else if (platform() == PlatformKind::storeapp) {
        SaveFile save(world().storage());
        a.resw = save.read("resw", d.display_width());
        a.resh = save.read("resh", d.display_height());
    }
    keep_window_usable(a.resw, a.resh, d);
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
        d.set_window_size(a.resw.whole(), a.resh.whole());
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
