/*
 * Drains SDL's queue in poll(), which passes each event to handle() and then samples what lasts:
 * held keys, stick positions and the pointer. Pointer, finger, pad and typing state stays in the
 * object between polls, while edges go into the new frame or into flags that poll() clears first.
 * Between start() and stop(), handle() diverts key, text, button and touch events to type(), so
 * they edit text instead of steering. Pads open and close through their own events, and a pad's
 * slot index is also its place in the frame.
 */
#include "platform/sdl/sdl_input.h"

#include <algorithm>

namespace quorvex {

namespace {

constexpr std::size_t bit(Key k) { return static_cast<std::size_t>(k); }
constexpr std::size_t bit(PadButton b) { return static_cast<std::size_t>(b); }

// Returns false for a button the game has no use for and leaves `out` as it was, so the caller
// must check the result before using it.
bool pad_button(Uint8 sdl_button, PadButton& out) {
    switch (sdl_button) {
        case SDL_CONTROLLER_BUTTON_A: out = PadButton::a; return true;
        case SDL_CONTROLLER_BUTTON_B: out = PadButton::b; return true;
        case SDL_CONTROLLER_BUTTON_START: out = PadButton::start; return true;
        case SDL_CONTROLLER_BUTTON_Y: out = PadButton::y; return true;
        default: return false;
    }
}

// Dividing by 32767 makes full right exactly 1.0, while full left comes to about -1.00003, which
// the clamp brings back to -1.0.
double axis(SDL_GameController* pad, SDL_GameControllerAxis a) {
    // The raw range is -32768 .. 32767; the game wants -1 .. 1 with both ends reachable.
    return std::clamp(SDL_GameControllerGetAxis(pad, a) / 32767.0, -1.0, 1.0);
}

}  // namespace

Key key_for(SDL_Scancode code) {
    // Physical positions for the letters: W A S D steer on every keyboard layout.
    switch (code) {
        case SDL_SCANCODE_W: return Key::w;
        case SDL_SCANCODE_A: return Key::a;
        case SDL_SCANCODE_S: return Key::s;
        case SDL_SCANCODE_D: return Key::d;
        case SDL_SCANCODE_UP: return Key::up;
        case SDL_SCANCODE_DOWN: return Key::down;
        case SDL_SCANCODE_LEFT: return Key::left;
        case SDL_SCANCODE_RIGHT: return Key::right;
        case SDL_SCANCODE_ESCAPE: return Key::escape;
        case SDL_SCANCODE_BACKSPACE: return Key::backspace;
        case SDL_SCANCODE_RETURN: return Key::enter;
        case SDL_SCANCODE_KP_ENTER: return Key::keypad_enter;
        case SDL_SCANCODE_SPACE: return Key::space;
        case SDL_SCANCODE_V: return Key::v;
        default: return Key::other;
    }
}

SdlInput::SdlInput(std::string_view mappings) {
    // SDL turns text input on with the video; the game only wants it for its text entry.
    SDL_StopTextInput();
    if (!mappings.empty()) {
        // SDL reads straight from the caller's text without copying it, which is enough because
        // the reading ends before the constructor does.
        SDL_RWops* text = SDL_RWFromConstMem(mappings.data(), static_cast<int>(mappings.size()));
        // The 1 has SDL close the stream. An error comes back as -1 and is counted as 0 mappings.
        if (text) mappings_ = std::max(0, SDL_GameControllerAddMappingsFromRW(text, 1));
    }
}

// Takes effect from the next event handled; poll() also stops reporting held keys while `typing_`
// is set.
void SdlInput::start() {
    typing_ = true;
    SDL_StartTextInput();
}

void SdlInput::stop() {
    typing_ = false;
    SDL_StopTextInput();
}

// The entry owns the keyboard and the pointer's buttons: keys become editing and typed
// text, and nothing reaches the game's own key and pointer handlers.
void SdlInput::type(const SDL_Event& e, InputFrame& f) {
    Typing& t = f.typing;
    switch (e.type) {
        case SDL_TEXTINPUT: t.text += e.text.text; break;
        case SDL_KEYDOWN:
            switch (e.key.keysym.scancode) {
                // Key repeats count here, so holding Backspace goes on deleting, while Enter and
                // Escape below act on the first press alone.
                case SDL_SCANCODE_BACKSPACE: ++t.backspaces; break;
                case SDL_SCANCODE_RETURN:
                case SDL_SCANCODE_KP_ENTER:
                    if (!e.key.repeat) t.enter = true;
                    break;
                case SDL_SCANCODE_ESCAPE:
                    if (!e.key.repeat) t.escape = true;
                    break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
            // The press or release that would normally update these is swallowed by the entry, so
            // both are dropped here; otherwise a button let go during typing would still read as
            // held afterwards.
            pointer_held_ = false;
            finger_down_ = false;
            break;
        default: break;
    }
}

SdlInput::~SdlInput() {
    for (Slot& s : slots_)
        if (s.pad) SDL_GameControllerClose(s.pad);
}

// The check on `pad` keeps a free slot, whose id is -1, from matching a lookup for -1. A result of
// -1 means the pad has no slot.
int SdlInput::slot_of(SDL_JoystickID id) const {
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].pad && slots_[i].id == id) return static_cast<int>(i);
    return -1;
}

// `device_index` is a place in SDL's current device list, not the lasting instance id, so the id
// is looked up first to spot a pad that is already open. The pad takes the lowest free slot; with
// all slots full it is ignored.
void SdlInput::add_pad(int device_index) {
    if (!SDL_IsGameController(device_index)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    if (slot_of(id) >= 0) return;  // already open: SDL may announce a pad twice at start
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].pad) continue;
        SDL_GameController* pad = SDL_GameControllerOpen(device_index);
        if (!pad) return;
        slots_[i] = Slot{pad, SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))};
        // A fresh state, so nothing from an earlier pad in this slot carries over.
        pads_[i] = GamepadState{};
        pads_[i].connected = true;
        return;
    }
}

void SdlInput::remove_pad(SDL_JoystickID id) {
    const int s = slot_of(id);
    if (s < 0) return;
    // Close before the slot is cleared, as the slot holds the one handle. The other pads keep
    // their places.
    SDL_GameControllerClose(slots_[static_cast<std::size_t>(s)].pad);
    slots_[static_cast<std::size_t>(s)] = Slot{};
    pads_[static_cast<std::size_t>(s)] = GamepadState{};
}

void SdlInput::set_pointer(double wx, double wy) {
    if (map_) map_(wx, wy, pointer_x_, pointer_y_);
    else {
        pointer_x_ = wx;
        pointer_y_ = wy;
    }
}

void SdlInput::handle(const SDL_Event& e, InputFrame& f) {
    // Events not listed here, such as quit, focus loss, mouse motion, pads and audio devices,
    // still take the normal path below during typing.
    if (typing_) {
        switch (e.type) {
            case SDL_TEXTINPUT:
            case SDL_KEYDOWN:
            case SDL_KEYUP:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
            case SDL_FINGERDOWN:
            case SDL_FINGERUP: type(e, f); return;
            default: break;
        }
    }
    switch (e.type) {
        case SDL_QUIT: requests_.quit = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) requests_.quit = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) f.focus_lost = true;
            break;
        case SDL_KEYDOWN: {
            // Repeats are dropped so that `pressed` marks the moment a key goes down, once per
            // press.
            if (e.key.repeat) break;
            const SDL_Scancode sc = e.key.keysym.scancode;
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            if (sc == SDL_SCANCODE_F11 || (alt && sc == SDL_SCANCODE_RETURN)) requests_.toggle_fullscreen = true;
            if (sc == SDL_SCANCODE_F12) requests_.screenshot = true;
            // Alt+Enter belongs to the window, not to the menu it would otherwise confirm.
            f.pressed.set(bit(alt && sc == SDL_SCANCODE_RETURN ? Key::other : key_for(sc)));
            break;
        }
        case SDL_KEYUP: {
            const SDL_Scancode sc = e.key.keysym.scancode;
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            f.released.set(bit(alt && sc == SDL_SCANCODE_RETURN ? Key::other : key_for(sc)));
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) set_pointer(e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches come as finger events; SDL's mouse copies of them would count twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            set_pointer(e.button.x, e.button.y);
            pointer_held_ = e.type == SDL_MOUSEBUTTONDOWN;
            (pointer_held_ ? f.pointer_pressed : f.pointer_released) = true;
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Only the first finger down is the pointer, until it lifts.
            if (e.type == SDL_FINGERDOWN && !finger_down_) {
                finger_down_ = true;
                finger_ = e.tfinger.fingerId;
            } else if (!finger_down_ || e.tfinger.fingerId != finger_) {
                break;
            }
            // Finger positions are fractions of the window, so they are scaled to window
            // coordinates first: 0.25 across a window 800 wide gives 200.
            int ww = 0, wh = 0;
            if (SDL_Window* win = SDL_GetWindowFromID(e.tfinger.windowID)) SDL_GetWindowSize(win, &ww, &wh);
            set_pointer(e.tfinger.x * ww, e.tfinger.y * wh);
            if (e.type == SDL_FINGERDOWN) {
                pointer_held_ = true;
                f.pointer_pressed = true;
            } else if (e.type == SDL_FINGERUP) {
                pointer_held_ = false;
                f.pointer_released = true;
                // Cleared last, so the lift still passes the check above and sets the final
                // position. The next finger to go down then becomes the pointer.
                finger_down_ = false;
            }
            break;
        }
        // SDL fills `which` with a device index when a pad is added but with an instance id when
        // one is removed, hence the different parameters.
        case SDL_CONTROLLERDEVICEADDED: add_pad(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED: remove_pad(e.cdevice.which); break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int s = slot_of(e.cbutton.which);
            PadButton b{};
            if (s < 0 || !pad_button(e.cbutton.button, b)) break;
            GamepadState& p = pads_[static_cast<std::size_t>(s)];
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            (down ? p.pressed : p.released).set(bit(b));
            // `held` lasts across frames while the two edges are cleared by each poll(). A tap
            // within one frame leaves both edges set and `held` off.
            p.held.set(bit(b), down);
            break;
        }
        case SDL_AUDIODEVICEADDED:
            // Microphones and other capture devices are passed over, as the requests concern
            // playback.
            if (!e.adevice.iscapture) requests_.audio_device_added = true;
            break;
        case SDL_AUDIODEVICEREMOVED:
            if (!e.adevice.iscapture) requests_.audio_device_removed = true;
            break;
        default: break;
    }
}

InputFrame SdlInput::poll() {
    // Requests describe one poll() alone; read them before the next call.
    requests_ = PlatformRequests{};
    for (GamepadState& p : pads_) {
        p.pressed.reset();
        p.released.reset();
    }
    InputFrame f;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, f);

    int n = 0;
    // Read after the queue is drained, because polling events is what brings SDL's keyboard state
    // up to date.
    const Uint8* keys = SDL_GetKeyboardState(&n);
    const bool alt = (SDL_GetModState() & KMOD_ALT) != 0;
    for (int sc = 0; sc < n && !typing_; ++sc) {
        if (!keys[sc]) continue;
        f.any_key_held = true;
        const auto code = static_cast<SDL_Scancode>(sc);
        // Several scancodes can share one bit, as those without a key of their own all land on
        // Key::other.
        f.held.set(bit(alt && code == SDL_SCANCODE_RETURN ? Key::other : key_for(code)));
    }

    f.pointer_x = pointer_x_;
    f.pointer_y = pointer_y_;
    f.pointer_held = pointer_held_;

    for (std::size_t i = 0; i < slots_.size(); ++i) {
        GamepadState& p = pads_[i];
        // Sticks are sampled here rather than followed through events. An empty slot has no pad to
        // ask, and its default state is copied as it is.
        if (slots_[i].pad) {
            p.left_x = axis(slots_[i].pad, SDL_CONTROLLER_AXIS_LEFTX);
            p.left_y = axis(slots_[i].pad, SDL_CONTROLLER_AXIS_LEFTY);
        }
        f.pads[i] = p;
    }
    return f;
}

}  // namespace quorvex
