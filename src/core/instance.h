#pragma once
// The state every instance has and one virtual method per handler. An object kind is a
// class that overrides only the handlers it uses.
#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/num.h"
#include "core/numbers.h"
#include "core/path.h"
#include "platform/sprite.h"
#include "core/state.h"
#include "platform/canvas.h"
#include "platform/http.h"
#include "platform/input.h"

namespace quorvex {

class World;
class Instance;

// One bit per handler a frame runs over every instance: a kind's mask holds the handlers it
// overrides, and the World calls no other, sparing every instance a call that does nothing.
enum HandlerBit : std::uint32_t {
    on_http_reply = 1u << 0,
    on_begin_step = 1u << 1,
    on_no_key = 1u << 2,
    on_key_pressed = 1u << 3,
    on_key_released = 1u << 4,
    on_mouse_pressed_on = 1u << 5,
    on_mouse_released_on = 1u << 6,
    on_mouse_leave = 1u << 7,
    on_mouse_held = 1u << 8,
    on_mouse_pressed = 1u << 9,
    on_mouse_released = 1u << 10,
    on_end_of_input = 1u << 11,
    on_step = 1u << 12,
    on_end_step = 1u << 13,
    on_draw = 1u << 14,
    on_before_draw = 1u << 15,
    on_every_handler = (1u << 16) - 1,
    // Not a handler but a kind's promise: its collision handler moves, turns, rescales or
    // removes only itself and the instance it met (it may make new ones, and change any
    // field that is not part of a shape). The collision phase then trusts the shapes it
    // holds of everyone else, without looking at each neighbour again.
    meets_in_place = 1u << 16,
    // The stronger promise: its collision handler moves, turns, rescales or removes only
    // itself. What it met stands as it stood, and the collision phase need not look at it
    // again after the handler.
    meets_leaving_others = 1u << 17,
};

using KindId = int;
KindId next_kind_id();
template <class T>
KindId kind_of() {
    static const KindId id = next_kind_id();
    return id;
}

// Whether a kind declares a handler of its own (or takes one from a class between it and
// Instance): its member pointer then names that class, not Instance. A handler the pointer
// cannot be taken of (overloaded, not public) counts as overridden, which is always safe.
template <class Own, class Base>
inline constexpr bool declares_own = !std::is_same_v<Own, Base>;

template <class T>
constexpr std::uint32_t handlers_of();

// A direction of motion: whatever is written, it reads from 0 up to (not including) 360.
class Direction {
public:
    Direction() = default;
    Direction(const Direction&) = default;
    Direction& operator=(const Direction&) = default;
    Direction& operator=(Num v) { v_ = wrap_angle(v); return *this; }
    Direction& operator+=(Num v) { return *this = v_ + v; }
    Direction& operator-=(Num v) { return *this = v_ - v; }
    operator Num() const { return v_; }  // NOLINT: reads as a plain game number
    [[nodiscard]] double raw() const { return v_.raw(); }

private:
    Num v_ = 0;
};

// Refers to an instance across frames; resolves to null once the instance is gone.
struct InstanceRef {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class Instance {
public:
    static constexpr int alarm_count = 12;

    Instance() = default;
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    virtual ~Instance() = default;

    // ---- handlers, in the order a frame runs them
    //
    // What every handler may do: read and write its own fields, other instances' fields and
    // the shared records (RunState, AppState); create and destroy instances (itself too);
    // ask for a screen change (the last request of the frame wins, at the frame's end); play
    // sounds and music and read or write the save file through the World's services. What
    // none may do: read a clock or the platform directly (time is the frame count; input
    // is the frame's InputFrame), or keep a pointer to another instance across frames (keep
    // an InstanceRef). An instance created by a handler joins the phases after the one that
    // made it; one destroyed finishes the handler it is in and is gone for every query.

    // Once, when the instance is made: at screen entry, or inside the handler that makes
    // it, before that handler goes on. Its position is set; its first phase comes after.
    virtual void create() {}
    // Before everything else in the frame: a reply of the network came in.
    virtual void http_reply(const HttpReply& /*reply*/) {}
    // First thing in the frame, before any input is read: sees what the last frame left.
    virtual void begin_step() {}
    // After the begin step: alarm n has counted down to 0 this frame (one run per alarm).
    virtual void alarm(int /*n*/) {}
    // The keyboard phase. In every frame in which no key at all is held.
    virtual void no_key() {}
    // The keyboard phase: a key went down, or came up, this frame; once per key.
    virtual void key_pressed(Key /*k*/) {}
    virtual void key_released(Key /*k*/) {}
    // The mouse phase, first the handlers bound to one instance (only for kinds that set
    // `pointer_events`): the pointer went down or came up on this instance's shape, or
    // left it.
    virtual void mouse_pressed_on() {}
    virtual void mouse_released_on() {}
    virtual void mouse_leave() {}
    // The mouse phase, then the handlers that act anywhere on the screen.
    virtual void mouse_held() {}      // left button or touch held, anywhere
    virtual void mouse_pressed() {}   // pressed this frame, anywhere
    virtual void mouse_released() {}  // released this frame, anywhere
    // Every frame, after the keyboard and the mouse, before the step: the gamepad's buttons
    // and whatever else takes or lifts the pause. A pause settled here holds the whole step
    // phase, as one taken by a key or the pointer does, so no kind steps half a frame of it.
    virtual void end_of_input() {}
    // After input, before the frame's motion moves the instance by `speed` and its path.
    virtual void step() {}
    // The collision phase, after the motion: once for each instance of a kind this one
    // `collides_with` whose shape overlaps its own, in creation order. It may move, resize
    // or destroy either party; later meetings of the phase see where they are now.
    virtual void collision(Instance& /*other*/) {}
    // After the collisions, before the animation advances.
    virtual void end_step() {}
    // The animation phase: the image index has just wrapped past the last frame (or the first).
    virtual void animation_end() {}
    // The last phase of every step, after the animation: whatever belongs to the turn an
    // instance takes in the picture (a pop-up's growth, the flash's fade, the clock's
    // figures). It runs in every step, drawn or not, over the instances that are alive and
    // visible when the phase starts, back to front by depth and in creation order within a
    // depth, as the picture will be drawn; one made here waits for the next step. It may do
    // what any step handler may.
    virtual void before_draw() {}
    // Not part of the step. The window calls the World's draw once for each frame it
    // presents, which may be several times per step, once, or (a step caught up after a
    // stall, a headless run) never: so a draw handler only reads, and changes nothing in
    // this instance, any other, the shared records or the save directory. It draws the
    // instance where it stands now; the World may draw the whole picture between the last
    // two steps' positions. Back to front by depth, then in creation order. Without a draw
    // handler of its own an instance draws its sprite.
    virtual void draw(Canvas& canvas) const { draw_self(canvas); }

    // ---- what every instance has
    Num x = 0, y = 0;
    Num xstart = 0, ystart = 0;
    Num speed = 0;
    Direction direction;
    Num image_angle = 0;  // not wrapped
    const SpriteInfo* sprite_index = nullptr;
    const SpriteInfo* mask_index = nullptr;  // collision shape; the sprite's when null
    Num image_index = 0;
    Num image_speed = 1;
    Num image_xscale = 1, image_yscale = 1;
    Num image_alpha = 1;
    Color image_blend = white;
    int depth = 0;  // larger is further back
    bool visible = true;
    bool persistent = false;
    // Kinds that want pressed-on / released-on / leave handlers ask for the pointer test.
    bool pointer_events = false;
    std::array<int, alarm_count> alarms{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

    // Path following: relative to the point where the path started.
    const Path* path = nullptr;
    Num path_position = 0;  // fraction 0..1
    Num path_speed = 0;     // pixels per frame
    Num path_xstart = 0, path_ystart = 0;

    // ---- for handlers
    [[nodiscard]] World& world() const { return *world_; }
    // Inline, in world.h: handlers ask for these many times a frame.
    [[nodiscard]] inline RunState& run() const;
    [[nodiscard]] inline AppState& app() const;
    [[nodiscard]] inline const InputFrame& input() const;
    [[nodiscard]] inline PlatformKind platform() const;

    void destroy();
    [[nodiscard]] bool alive() const { return alive_; }
    [[nodiscard]] KindId kind() const { return kind_; }
    [[nodiscard]] std::uint64_t id() const { return id_; }
    [[nodiscard]] InstanceRef ref() const { return {id_}; }
    template <class T>
    [[nodiscard]] bool is() const { return kind_ == kind_of<T>(); }
    template <class T>
    T* as() { return is<T>() ? static_cast<T*>(this) : nullptr; }

    template <class T>
    void collides_with() { collide_kinds_.push_back(kind_of<T>()); }
    void path_start(const Path& p, Num path_speed_, bool from_start = true);
    void path_end() { path = nullptr; }
    void draw_self(Canvas& canvas) const;
    [[nodiscard]] int frame() const;  // the whole image frame being shown
    [[nodiscard]] int frame_count() const { return sprite_index ? sprite_index->frames : 1; }

private:
    friend class World;
    friend class CollisionSweep;
    World* world_ = nullptr;
    KindId kind_ = -1;
    std::uint64_t id_ = 0;
    bool alive_ = true;
    bool pointer_inside_ = false;
    std::uint32_t collision_entry_ = 0;  // its place in this frame's collision sweep of its kind
    std::uint32_t handlers_ = on_every_handler;  // the handlers its kind overrides
    std::uint32_t place_ = 0;                    // its place in the World's creation order
    // Where the step before the last left it, for a picture between the two; none for an
    // instance made in the last step.
    bool has_previous_ = false;
    double previous_x_ = 0, previous_y_ = 0, previous_angle_ = 0;
    std::vector<KindId> collide_kinds_;
};

#define QUORVEX_OWN_HANDLER(name, bit)                                                   \
    if constexpr (requires { &T::name; }) {                                               \
        if constexpr (declares_own<decltype(&T::name), decltype(&Instance::name)>) m |= bit; \
    } else {                                                                               \
        m |= bit;                                                                          \
    }

template <class T>
constexpr std::uint32_t handlers_of() {
    std::uint32_t m = 0;
    QUORVEX_OWN_HANDLER(http_reply, on_http_reply)
    QUORVEX_OWN_HANDLER(begin_step, on_begin_step)
    QUORVEX_OWN_HANDLER(no_key, on_no_key)
    QUORVEX_OWN_HANDLER(key_pressed, on_key_pressed)
    QUORVEX_OWN_HANDLER(key_released, on_key_released)
    QUORVEX_OWN_HANDLER(mouse_pressed_on, on_mouse_pressed_on)
    QUORVEX_OWN_HANDLER(mouse_released_on, on_mouse_released_on)
    QUORVEX_OWN_HANDLER(mouse_leave, on_mouse_leave)
    QUORVEX_OWN_HANDLER(mouse_held, on_mouse_held)
    QUORVEX_OWN_HANDLER(mouse_pressed, on_mouse_pressed)
    QUORVEX_OWN_HANDLER(mouse_released, on_mouse_released)
    QUORVEX_OWN_HANDLER(end_of_input, on_end_of_input)
    QUORVEX_OWN_HANDLER(step, on_step)
    QUORVEX_OWN_HANDLER(end_step, on_end_step)
    QUORVEX_OWN_HANDLER(draw, on_draw)
    QUORVEX_OWN_HANDLER(before_draw, on_before_draw)
    if constexpr (requires { T::moves_only_what_it_meets; }) {
        if constexpr (T::moves_only_what_it_meets) m |= meets_in_place;
    }
    if constexpr (requires { T::moves_only_itself; }) {
        if constexpr (T::moves_only_itself) m |= meets_in_place | meets_leaving_others;
    }
    return m;
}

#undef QUORVEX_OWN_HANDLER

}  // namespace quorvex
