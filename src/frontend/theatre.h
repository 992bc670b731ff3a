#pragma once
// The Theatre (`replays`) and what a playback shows in the arena: the six replay buttons, the
// "No Replay Saved" notice, the flag reset, the blinking overlay and the exit button.
#include <string>
#include <string_view>

#include "frontend/keyfocus.h"
#include "frontend/touchbutton.h"
#include "shared/mode_table.h"

namespace quorvex {

// Starts its mode's arena as a playback of one of the mode's two files: the last run
// ("Last") or the best run ("Best"). A file that is absent or cannot be read shows the
// notice instead.
class TheatreButton : public touchbutton {
public:
    TheatreButton(Mode mode, bool recent);
    [[nodiscard]] std::string_view label() const { return recent_ ? "Last" : "Best"; }
    [[nodiscard]] bool recent() const { return recent_; }
    [[nodiscard]] std::string_view file() const;

    const Mode mode;

private:
    void action() override;
    bool recent_;
};

class rushplayrecent final : public TheatreButton {
public:
    rushplayrecent() : TheatreButton(Mode::rush, true) {}
};
class rushplayhs final : public TheatreButton {
public:
    rushplayhs() : TheatreButton(Mode::rush, false) {}
};
class endplayrecent final : public TheatreButton {
public:
    endplayrecent() : TheatreButton(Mode::endless, true) {}
};
class endplayhs final : public TheatreButton {
public:
    endplayhs() : TheatreButton(Mode::endless, false) {}
};
class pacplayrecent final : public TheatreButton {
public:
    pacplayrecent() : TheatreButton(Mode::pacifism, true) {}
};
class pacplayhs final : public TheatreButton {
public:
    pacplayhs() : TheatreButton(Mode::pacifism, false) {}
};

// Places the six buttons: "Last" and "Best" on each mode's picture, in the pictures' order.
void place_theatre_buttons(World& w);

// The Theatre's pictures, title and labels; it starts the menu music when none plays.
class replayscreentext final : public Instance {
public:
    void create() override;
    void draw(Canvas& canvas) const override;
};

// A line under the page for 60 frames, saying that a replay cannot be played. A second
// press while it shows neither adds a notice nor makes this one last longer.
class ReplayNotice : public Instance {
public:
    static constexpr int frames = 60;
    void create() override;
    void alarm(int n) override;
    void draw(Canvas& canvas) const override;

protected:
    [[nodiscard]] virtual std::string_view text() const = 0;
};

// The Theatre's: the button's file is not there.
class noreplay final : public ReplayNotice {
    [[nodiscard]] std::string_view text() const override { return "No Replay Saved"; }
};

// The leaderboards page's: a board entry's replay could not be downloaded or played.
class replayunavailable final : public ReplayNotice {
    [[nodiscard]] std::string_view text() const override { return "Replay not available"; }
};

// Every visit to the Theatre and to the main menu starts with no playback armed and no
// replay file open; a run left by the menu closes its partial recording here.
class replayflagreset final : public Instance {
public:
    void create() override;
};
// What the flag reset does: no playback armed, no replay file open, no board entry's run held.
void reset_replay_flags(AppState& a);

// The keyboard and gamepad way through the Theatre: the arrows or the left stick move the
// frame over the six buttons, a column a mode, and the back button below them. It starts
// on "Last" of Rush, hidden until the keys or the stick are first used.
class theatrefocus final : public keyfocus {
public:
    void create() override;

    int column = 0;  // 0 Rush, 1 Endless, 2 Pacifism
    int row = 0;     // 0 "Last", 1 "Best", 2 the back button

    [[nodiscard]] touchbutton* focused() const override;

private:
    void move(int dx, int dy) override;
};

// V, or gamepad Y, on the framed "Last" or "Best" writes that replay as a video by the
// program beside the game (platform/video_maker.h) while the Theatre goes on: a small bar
// shows how far it has got, a line tells when it is done, or which package brings the
// program when it is missing.
class theatrevideo final : public Instance {
public:
    static constexpr int notice_frames = 150;
    void step() override;
    void alarm(int n) override;
    void draw(Canvas& canvas) const override;

    Num writing = 0;     // 1 while a video is being written
    Num progress = 0;    // 0 to 1 of it
    std::string notice;  // shown for `notice_frames`, then cleared

private:
    void show(std::string text);
    void ask_for_video();
};

// The playback overlay: hidden for 30 frames, then shown and hidden by turns, 31 frames
// each, paused or not.
class replayindicator final : public Instance {
public:
    void create() override;
    void step() override;
    void draw(Canvas& canvas) const override;

    Num count = 0;
    Num opacity = 0;
};

// The arena's exit button: present in every playback, and with stick steering in every run.
class replayescape final : public Instance {
public:
    void create() override;
    void step() override;
    void mouse_pressed_on() override;
    void mouse_leave() override;
    void mouse_released_on() override;

    Num touched = 0;
};

}  // namespace quorvex
