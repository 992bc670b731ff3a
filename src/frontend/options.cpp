/*
 * Draws the options screen's labels and runs its controls, which change the app's fields, the save
 * file or the window. The slider turns its knob's place into the pad scale and writes out both;
 * the two preview pads read that scale back in their steps and resize with it. Creation order
 * matters: the slider takes its place from the sound button, the top pad from the base pad, and on
 * touch builds the texts remove window-size buttons that must already exist.
 */
#include "frontend/options.h"

#include <algorithm>
#include <cmath>

#include "frontend/buttons.h"
#include "frontend/display_setup.h"
#include "frontend/layout.h"
#include "shared/savefile.h"

namespace quorvex {

// ---- texts

void optionstext::create() {
    if (is_desktop(platform())) return;
    // Phones and the store app run full screen: there is no window to size.
    world().each<size640x360>([](Instance& b) { b.destroy(); });
    world().each<size854x480>([](Instance& b) { b.destroy(); });
    world().each<size1280x720>([](Instance& b) { b.destroy(); });
    world().each<fullscreen>([](Instance& b) { b.destroy(); });
}

void optionstext::draw(Canvas& canvas) const {
    draw_title(world(), canvas, "Options");
    // A null button is skipped, so one that was removed leaves no stray text.
    auto label = [&](auto* button, std::string_view text) {
        if (button) draw_label(canvas, *button, text);
    };
    label(world().first<musicmute>(), "Music");
    label(world().first<soundmute>(), "Sound");
    if (is_desktop(platform())) {
        label(world().first<size640x360>(), "640 x 360");
        label(world().first<size854x480>(), "854 x 480");
        label(world().first<size1280x720>(), "1280 x 720");
        label(world().first<fullscreen>(), "Fullscreen");
    } else {
        label(world().first<tilttoggle>(), "Tilt Control");
    }
}

// ---- pad-scale slider

void optionsslider::create() {
    // Without a sound button the slider stays where the screen created it.
    if (const soundmute* sound = world().first<soundmute>()) {
        x = sound->x;
        y = sound->y + 152;
    }
    knob = app().sliderdistance;
    dragging = false;
}

void optionsslider::before_draw() {
    const InputFrame& in = input();
    if (dragging) {
        // The clamp keeps the scale between 0 / 192 + 0.5 = 0.5 and 192 / 192 + 0.5 = 1.5. The
        // frame of the release still moves the knob before the drag ends.
        knob = clamp_num(world().mouse_x() - x, 0, track_w);
        if (in.pointer_released) dragging = false;
    } else if (in.pointer_pressed &&
               point_distance(world().mouse_x(), world().mouse_y(), x + knob, y) < 32) {
        // Measured to the knob's point on the track's top edge, as the player has always had it.
        dragging = true;
    }

    // Runs whether or not a drag is on, so a knob set from outside, as the reset button does, is
    // saved too.
    store();
}

void optionsslider::draw(Canvas& canvas) const {
    canvas.sprite(sprites::wall_strip, 0, x.raw(), y.raw(), track_w / sprites::wall_strip.width,
                  track_h / sprites::wall_strip.height, 0, white, 1);
    const double knob_size = 32;
    canvas.sprite(sprites::preview_padtop, 0, (x + knob).raw(), (y + knob_size / 2).raw(),
                  knob_size / sprites::preview_padtop.width, knob_size / sprites::preview_padtop.height,
                  0, white, 1);
    canvas.text(Font::regular, (x + 96).raw(), (y - 60).raw(), "Pad Scale", Align::center, white, 1);
    canvas.text(Font::regular, (x + 80).raw(), (y + 48).raw(), "X " + to_text(scale()), Align::left,
                white, 1);
}

void optionsslider::store() const {
    app().controlscale = scale();
    app().sliderdistance = knob;
    SaveFile save(world().storage());
    save.write("controlscale", scale());
    save.write("sliderdistance", knob);
}

FocusBox optionsslider::focus_box() const {
    const double knob_half = 16;
    return {x.raw() - knob_half, y.raw(), x.raw() + track_w + knob_half, y.raw() + track_h};
}

void optionsslider::focus_sideways(int steps) {
    // A knob the pointer left between two tenths goes to the next one that way.
    const double tenths = knob.raw() / step_w;
    // Snapping first makes an uneven knob land on the next tenth instead of skipping it: knob 100
    // is 5.21 tenths, so one step right goes from 5 to 6 (115.2) and one left from 6 to 5 (96).
    // The 1e-6 keeps a rounding error from shifting a knob already on a tenth.
    const double from = steps > 0 ? std::floor(tenths + 1e-6) : std::ceil(tenths - 1e-6);
    const double to = std::clamp(from + steps, 0.0, track_w / step_w);
    knob = round_fixed(to * step_w, 6);
    store();
}

// ---- reset

void reset::step() {
    if (const optionsslider* slider = world().first<optionsslider>()) {
        x = slider->x;
        y = slider->y + 40;
    }
}

void reset::action() {
    // The middle of the 192-pixel track: 96 / 192 + 0.5 = 1. Only the fields and the knob change
    // here; the slider's next store writes the save file.
    app().sliderdistance = 96;
    app().controlscale = 1;
    if (optionsslider* slider = world().first<optionsslider>()) slider->knob = 96;
}

// ---- preview pad

void optionsbackpad::create() {
    sprite_index = &sprites::preview_padbase;
    image_speed = 0;
    const ViewRect& v = world().view;
    x = v.x + v.w - 144;
    y = v.y + v.h - 144;
    image_alpha = 1;
}

void optionsbackpad::step() {
    image_xscale = app().controlscale;
    image_yscale = app().controlscale;
}

void optionstoppad::create() {
    sprite_index = &sprites::preview_padtop;
    image_speed = 0;
    pointer_events = true;
    if (const optionsbackpad* base = world().first<optionsbackpad>()) {
        x = base->x;
        y = base->y;
    }
}

void optionstoppad::step() {
    const Num scale = app().controlscale;
    image_xscale = scale;
    image_yscale = scale;
    const optionsbackpad* base = world().first<optionsbackpad>();
    if (!base) return;
    if (!input().pointer_held) {
        x = base->x;
        y = base->y;
        return;
    }
    // Only a press that began on this pad moves it, so dragging the slider leaves it centred.
    if (!armed) return;
    const Num px = world().mouse_x(), py = world().mouse_y();
    // Within 64 pixels times the scale the pad sits under the pointer; farther out it keeps the
    // pointer's direction but stops at 56 times the scale. At scale 1.5 those are 96 and 84
    // pixels.
    if (point_distance(base->x, base->y, px, py) < 64 * scale) {
        x = px;
        y = py;
    } else {
        const Num towards = point_direction(base->x, base->y, px, py);
        x = base->x + lengthdir_x(56 * scale, towards);
        y = base->y + lengthdir_y(56 * scale, towards);
    }
}

// ---- steering toggle

void tilttoggle::create() {
    TouchButton::create();
    // The screen puts this button and the first window-size button at the same place, so only one
    // may stay.
    if (is_desktop(platform())) destroy();
}

void tilttoggle::action() {
    app().tilt = app().tilt.on() ? 0 : 1;
    SaveFile(world().storage()).write("tilt", app().tilt);
}

// ---- window sizes

void fullscreen::create() {
    windowsize::create();
    // Replaces the zero size given to the constructor, so the shared action stores and applies the
    // display's own size.
    w_ = world().display().display_width();
    h_ = world().display().display_height();
}

void windowsize::action() {
    AppState& a = app();
    {
        SaveFile save(world().storage());
        save.write("resw", w_);
        save.write("resh", h_);
        save.write("fullscreen", full_ ? 1 : 0);
        a.resw = save.read("resw", 854);
        a.resh = save.read("resh", 480);
        if (!full_) a.fullscreen = save.read("fullscreen", 0);
    }
    keep_window_usable(a.resw, a.resh);
    fit_front_view(world(), a.resw, a.resh);
    Display& d = world().display();
    const WindowSize size = window_within_display(a.resw, a.resh, d);
    // A full-screen window keeps the display's size: leave it before sizing the window.
    if (!full_) d.set_fullscreen(false);
    d.set_window_size(size.w, size.h);
    if (full_) d.set_fullscreen(true);
}

}  // namespace quorvex
