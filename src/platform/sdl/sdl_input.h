#pragma once
// Turns SDL's events of one frame into the game's InputFrame: keys, the pointer (mouse or
// first finger) in view pixels, and up to four gamepads that come and go while it runs.
#include <SDL.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "platform/input.h"
#include "platform/text_entry.h"

namespace quorvex {

// What the platform itself does with a frame's events, besides the game.
struct PlatformRequests {
    bool quit = false;               // the window was closed
    bool toggle_fullscreen = false;  // F11 or Alt+Enter
    bool screenshot = false;         // F12
    bool audio_device_added = false;    // a sound card came
    bool audio_device_removed = false;  // the one we play on went away
};

// It is also the text entry: while that is on, the keyboard's events become typing.
class SdlInput final : public TextEntry {
public:
    // Maps a position in window coordinates to view pixels (the letterbox); identity if empty.
    using PointerMap = std::function<void(double wx, double wy, double& vx, double& vy)>;

    // Adds the player's own controller mappings, the text of a file in SDL's
    // gamecontrollerdb.txt format as the program read it from the save folder, to SDL's own.
    explicit SdlInput(std::string_view mappings = {});
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    void set_pointer_map(PointerMap map) { map_ = std::move(map); }

    // Drains the event queue into one frame. Edges seen in the events all show, so a press
    // and a release within one frame both reach the game.
    InputFrame poll();
    [[nodiscard]] const PlatformRequests& requests() const { return requests_; }

    [[nodiscard]] int mappings_loaded() const { return mappings_; }

    void start() override;
    void stop() override;
    [[nodiscard]] bool active() const override { return typing_; }

private:
    struct Slot {
        SDL_GameController* pad = nullptr;
        SDL_JoystickID id = -1;
    };
    void handle(const SDL_Event& e, InputFrame& f);
    void add_pad(int device_index);
    void remove_pad(SDL_JoystickID id);
    int slot_of(SDL_JoystickID id) const;
    void set_pointer(double wx, double wy);
    void type(const SDL_Event& e, InputFrame& f);

    PointerMap map_;
    PlatformRequests requests_;
    std::array<Slot, InputFrame::pad_slots> slots_{};
    std::array<GamepadState, InputFrame::pad_slots> pads_{};
    double pointer_x_ = 0, pointer_y_ = 0;
    bool pointer_held_ = false;
    SDL_FingerID finger_ = 0;
    bool finger_down_ = false;
    int mappings_ = 0;
    bool typing_ = false;
};

// The game's key for an SDL scancode (Key::other for any key the game has no rule for).
Key key_for(SDL_Scancode code);

}  // namespace quorvex
