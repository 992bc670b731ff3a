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
    virtual void create() {}
    virtual void begin_step() {}
    virtual void alarm(int /*n*/) {}
    virtual void no_key() {}
    virtual void key_pressed(Key /*k*/) {}
    virtual void key_released(Key /*k*/) {}
    virtual void mouse_pressed_on() {}
    virtual void mouse_released_on() {}
    virtual void mouse_leave() {}
    virtual void mouse_held() {}      // left button or touch held, anywhere
    virtual void mouse_pressed() {}   // pressed this frame, anywhere
    virtual void mouse_released() {}  // released this frame, anywhere
    virtual void step() {}
    virtual void collision(Instance& /*other*/) {}
    virtual void end_step() {}
    virtual void animation_end() {}
    // Without a draw handler of its own an instance draws its sprite.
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
    World* world_ = nullptr;
    KindId kind_ = -1;
    std::uint64_t id_ = 0;
    bool alive_ = true;
    bool pointer_inside_ = false;
    std::uint32_t collision_entry_ = 0;  // its place in this frame's collision sweep of its kind
    std::vector<KindId> collide_kinds_;
};

}  // namespace quorvex
