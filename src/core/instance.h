#pragma once
// The state every instance has and one virtual method per handler. An object kind is a
// class that overrides only the handlers it uses.
#include <array>
#include <cstdint>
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

using KindId = int;
KindId next_kind_id();
template <class T>
KindId kind_of() {
    static const KindId id = next_kind_id();
    return id;
}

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
    // Last, back to front by depth. Without a draw handler of its own an instance draws its
    // sprite. Draw handlers may advance state (counters, fades, the HUD's fields) as the
    // game's always have: so the loop must draw every frame it simulates, never skip one.
    virtual void draw(Canvas& canvas) { draw_self(canvas); }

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
    [[nodiscard]] RunState& run() const;
    [[nodiscard]] AppState& app() const;
    [[nodiscard]] const InputFrame& input() const;
    [[nodiscard]] PlatformKind platform() const;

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
    std::vector<KindId> collide_kinds_;
};

}  // namespace quorvex
