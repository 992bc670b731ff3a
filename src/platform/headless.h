/*
 * Stands in for the canvas, audio, display and system services with in-memory objects whose public
 * fields a test can read or set directly. Drawing becomes a list of records that is emptied at the
 * start of a frame, so it describes one frame, while the audio log and the quit count grow over
 * the whole run. Audio, window and quit calls also change a little state from which the queries
 * answer, so game code that asks back gets a consistent result without any device.
 */
#pragma once
// Test doubles of the platform services: they record what the game asked of them so a
// headless run can be inspected frame by frame.
#include <string>
#include <vector>

#include "platform/sprite.h"
#include "platform/audio.h"
#include "platform/canvas.h"
#include "platform/display.h"

namespace quorvex {

// One flat record for all kinds of drawing; fields a kind does not use keep their defaults.
// Rectangles and lines fill both points, the others only `x` and `y`. A rectangle's outline flag,
// a line's width and a text's wrap width are not kept, so a test cannot check them.
struct DrawCall {
    enum class Kind : unsigned char { sprite, rect, line, text, layer };
    Kind kind;
    std::string name;  // sprite or layer name, or the text
    int frame = 0;
    double x = 0, y = 0, x2 = 0, y2 = 0;
    double xscale = 1, yscale = 1, angle = 0;
    Color color = white;
    double alpha = 1;
    Font font = Font::regular;
    Align align = Align::left;
    double scale = 1;
};

class RecordingCanvas final : public Canvas {
public:
    void begin_frame(const ViewRect& view) override {
        // Done even with `recording` off, so switching it off leaves no stale calls beyond the
        // next frame.
        calls.clear();
        this->view = view;
    }
    void sprite(const SpriteInfo& s, int frame, double x, double y, double xs, double ys,
                double angle, Color tint, double alpha) override {
        if (!recording) return;
        // The values are matched to `DrawCall`'s fields by position, here and in the calls below:
        // reordering the fields would silently mix up the numbers.
        calls.push_back({DrawCall::Kind::sprite, s.name, frame, x, y, 0, 0, xs, ys, angle, tint, alpha});
    }
    void rect(double x1, double y1, double x2, double y2, Color c, double alpha, bool) override {
        if (!recording) return;
        calls.push_back({DrawCall::Kind::rect, "", 0, x1, y1, x2, y2, 1, 1, 0, c, alpha});
    }
    void line(double x1, double y1, double x2, double y2, Color c, double alpha, double) override {
        if (!recording) return;
        calls.push_back({DrawCall::Kind::line, "", 0, x1, y1, x2, y2, 1, 1, 0, c, alpha});
    }
    void text(Font font, double x, double y, std::string_view t, Align align, Color c,
              double alpha, double scale, double) override {
        if (!recording) return;
        DrawCall d{DrawCall::Kind::text, std::string(t), 0, x, y, 0, 0, 1, 1, 0, c, alpha};
        d.font = font;
        d.align = align;
        d.scale = scale;
        calls.push_back(std::move(d));
    }
    double text_width(Font font, std::string_view t) override {
        // A made-up metric that needs no font data: 0.6 of the height per byte. "SCORE" in the hud
        // font is 5 * 28 * 0.6 = 84 wide. A non-ASCII character counts once for each of its UTF-8
        // bytes.
        return static_cast<double>(t.size()) * text_height(font) * 0.6;
    }
    double text_height(Font font) override {
        switch (font) {
            case Font::small: return 12;
            case Font::regular: return 20;
            case Font::large: return 40;
            case Font::hud: return 28;
        }
        return 20;
    }
    void layer(const LayerImage& image, double x, double y, Color tint, double alpha) override {
        if (!recording) return;
        calls.push_back({DrawCall::Kind::layer, image.name, 0, x, y, 0, 0, 1, 1, 0, tint, alpha});
    }
    void end_frame() override {}
    // Follows `recording`, so a benchmark run also lets callers leave out work that only puts
    // images on the canvas.
    [[nodiscard]] bool discards_everything() const override { return !recording; }

    // Texts drawn in the last frame, in order.
    [[nodiscard]] std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.kind == DrawCall::Kind::text) out.push_back(c.name);
        return out;
    }
    // Finds the first text that matches in full, not in part; null if there is none. The pointer
    // leads into `calls`, so it is good only until the next draw call or frame.
    [[nodiscard]] const DrawCall* find_text(std::string_view t) const {
        for (const auto& c : calls)
            if (c.kind == DrawCall::Kind::text && c.name == t) return &c;
        return nullptr;
    }

    bool recording = true;  // benchmarks switch it off to measure the game, not the log
    ViewRect view;
    std::vector<DrawCall> calls;
};

// Keeps one line of text per request, in order, next to the channel's state. A paused track still
// counts as playing, because pausing leaves `music` set.
class LogAudio final : public Audio {
public:
    void play_music(std::string_view track, bool loop) override {
        log.push_back("play " + std::string(track) + (loop ? " loop" : " once"));
        music = track;
        paused = false;
    }
    void stop_music() override {
        // Logged even when the channel is silent: a caller that stops the music every frame, as
        // the Rush clock does once time is up, adds an entry every frame.
        log.emplace_back("stop");
        music.clear();
        paused = false;
    }
    void pause_music() override {
        log.emplace_back("pause");
        // With no track there is nothing to pause, so `music_paused` stays false although the
        // request is logged.
        paused = !music.empty();
    }
    void resume_music() override {
        log.emplace_back("resume");
        paused = false;
    }
    [[nodiscard]] bool music_playing(std::string_view track) const override { return music == track; }
    [[nodiscard]] bool music_paused() const override { return paused; }
    // The default priority belongs to `Audio`'s declaration: a call through that interface may
    // omit it and logs "sound respawn 0", while a call on a `LogAudio` must pass it.
    void play_sound(std::string_view sound, int priority) override {
        log.push_back("sound " + std::string(sound) + " " + std::to_string(priority));
    }

    // A track played once has come to its end: the channel is silent, nothing is paused.
    void run_out() {
        // Writes no log entry, since this is the track's own end and not something the game asked
        // for.
        music.clear();
        paused = false;
    }

    std::vector<std::string> log;
    std::string music;
    bool paused = false;
};

class FixedDisplay final : public Display {
public:
    [[nodiscard]] int display_width() const override { return display_w; }
    [[nodiscard]] int display_height() const override { return display_h; }
    // As a window system does, full screen keeps the window at the display's size and a size
    // asked for meanwhile is dropped.
    [[nodiscard]] int window_width() const override { return full ? display_w : window_w; }
    [[nodiscard]] int window_height() const override { return full ? display_h : window_h; }
    void set_window_size(int w, int h) override {
        // The windowed size survives full screen. Asking for 1280 by 720 while full screen changes
        // nothing, and leaving it brings back 854 by 480 if that was the size before.
        if (full) return;
        window_w = w;
        window_h = h;
    }
    [[nodiscard]] bool fullscreen() const override { return full; }
    void set_fullscreen(bool on) override { full = on; }

    int display_w = 1920, display_h = 1080, window_w = 854, window_h = 480;
    bool full = false;
};

// Quitting ends nothing here: it is counted, so a test can tell one request from several, and
// `quit_requested` stays true from the first one on unless the test resets `quits`.
class TestSystem final : public System {
public:
    void quit() override { quits++; }
    [[nodiscard]] bool quit_requested() const override { return quits > 0; }
    void keep_screen_awake() override { awake = true; }
    int quits = 0;
    bool awake = false;
};

// The four doubles a headless World runs on, for tests and benchmarks alike.
struct HeadlessDevices {
    // Held as the concrete types, so a test can reach `calls`, `log` or `quits` without a cast.
    RecordingCanvas canvas;
    LogAudio audio;
    FixedDisplay display;
    TestSystem system;
};

}  // namespace quorvex
