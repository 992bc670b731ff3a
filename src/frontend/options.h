#pragma once
// The options screen: music and sound, the touch pad's scale with a live preview, the
// steering choice on touch builds and the window size on desktop builds.
#include "art/frontend_sprites.h"
#include "frontend/keyfocus.h"
#include "frontend/touchbutton.h"

namespace quorvex {

class optionstext final : public Instance {
public:
    void create() override;
    void draw(Canvas& canvas) const override;
};

// The pad-scale slider. It follows the pointer in its turn just before the picture, so the
// knob and the scale it shows are those of the very frame the pointer moved in. The keys
// move it a tenth of the scale at a time.
class optionsslider final : public Instance, public Focusable {
public:
    static constexpr double track_w = 192, track_h = 32;
    static constexpr double step_w = track_w / 10;  // one key's move: 0.1 of the scale

    void create() override;
    void before_draw() override;
    void draw(Canvas& canvas) const override;

    // The frame goes round the track and the knob's overhang at either end.
    [[nodiscard]] FocusBox focus_box() const override;
    // To the next tenth of the scale that way, within the track, stored at once.
    void focus_sideways(int steps) override;

    [[nodiscard]] Num scale() const { return knob / track_w + 0.5; }
    // The knob's place as the pad's scale, in the game's fields and in the save file.
    void store() const;

    Num knob = 0;  // pixels from the track's left end
    bool dragging = false;
};

class reset final : public TouchButton {
public:
    reset() : TouchButton(sprites::button_reset, Placement::layout) {}
    void step() override;

private:
    void action() override;
};

class optionsbackpad final : public Instance {
public:
    void create() override;
    void step() override;
};

class optionstoppad final : public Instance {
public:
    void create() override;
    void mouse_pressed_on() override { armed = true; }
    void mouse_released() override { armed = false; }
    void step() override;

    bool armed = false;
};

// Touch builds only: stick steering or the touch pad.
class tilttoggle final : public TouchButton {
public:
    tilttoggle() : TouchButton(sprites::tilt_on, Placement::view) {}
    void create() override;
    void step() override { sprite_index = app().tilt.on() ? &sprites::tilt_on : &sprites::tilt_off; }

private:
    void action() override;
};

// A window-size button of the desktop builds: what it stores and how it sets the window.
class windowsize : public TouchButton {
public:
    windowsize(const SpriteInfo& image, Num w, Num h, bool full)
        : TouchButton(image, Placement::view), w_(w), h_(h), full_(full) {}

protected:
    void action() override;
    Num w_, h_;

private:
    bool full_;
};

class size640x360 final : public windowsize {
public:
    size640x360() : windowsize(sprites::size_640x360, 640, 360, false) {}
};

class size854x480 final : public windowsize {
public:
    size854x480() : windowsize(sprites::size_854x480, 854, 480, false) {}
};

class size1280x720 final : public windowsize {
public:
    size1280x720() : windowsize(sprites::size_1280x720, 1280, 720, false) {}
};

// Takes the display's size when it is created.
class fullscreen final : public windowsize {
public:
    fullscreen() : windowsize(sprites::size_fullscreen, 0, 0, true) {}
    void create() override;
};

}  // namespace quorvex
