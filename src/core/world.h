#pragma once
// The World runs one screen of instances frame by frame, in the game's phase order.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/instance.h"
#include "core/random.h"
#include "core/state.h"
#include "platform/audio.h"
#include "platform/canvas.h"
#include "platform/display.h"
#include "platform/game_service.h"
#include "platform/http.h"
#include "platform/input.h"
#include "platform/storage.h"
#include "platform/text_entry.h"
#include "platform/video_maker.h"

namespace quorvex {

class World;
class CollisionSweep;

int next_attachment_slot();

// What a screen is: its area, its view and the instances it starts with, in order.
struct ScreenDef {
    Num width = 1024;
    Num height = 576;
    Num view_w = 1024;
    Num view_h = 576;
    std::function<void(World&)> populate;
};
using ScreenTable = std::array<ScreenDef, static_cast<std::size_t>(Screen::count)>;

struct Services {
    Canvas& canvas;
    Audio& audio;
    Storage& storage;
    Display& display;
    System& system;
};

class World {
public:
    World(Services services, PlatformKind platform, ScreenTable screens);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Enters the first screen (its instances are created at once).
    void start(Screen first);
    // One step of the game: every phase over every instance, then a screen change if asked.
    // It draws nothing.
    void frame(const InputFrame& input);
    // The picture of the screen as the steps have left it, on the canvas: called once for
    // each frame the window presents, never by a handler, and not at all by a headless run.
    // It changes nothing the game holds, so how often it is called changes nothing either.
    // With `blend` below 1 it pictures the moment that far from the step before the last to
    // the last: positions, image angles and the view in between. Drawn as they stand are
    // an instance made in the last step, one that jumped in it (moved farther than its
    // speed and a pixel: a respawn, a wrap), a view that jumped, every instance after a
    // screen change, and a paused game; texts are drawn where their handlers put them.
    void draw(double blend = 1);
    // How far a view may move in one step and still be pictured in between.
    static constexpr double view_reach = 32;

    // ---- creation and queries
    template <class T, class... Args>
    T& create(Num x, Num y, Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& inst = *owned;
        adopt(std::move(owned), kind_of<T>(), handlers_of<T>(), x, y);
        inst.create();
        return inst;
    }
    template <class T>
    T* first() {
        for (Instance* i : bucket(kind_of<T>()))
            if (i->alive_) return static_cast<T*>(i);
        return nullptr;
    }
    template <class T>
    [[nodiscard]] bool exists() { return first<T>() != nullptr; }
    template <class T>
    int count() {
        int n = 0;
        for (Instance* i : bucket(kind_of<T>())) n += i->alive_ ? 1 : 0;
        return n;
    }
    // Calls f for each living instance of kind T in creation order. Instances created by f
    // are not visited in this pass.
    template <class T, class F>
    void each(F&& f) {
        const KindId kind = kind_of<T>();
        const std::size_t n = bucket(kind).size();
        // By place, never through a reference held across f: f may create instances or ask
        // for a kind not seen before, and either can move the list.
        for (std::size_t k = 0; k < n; ++k) {
            Instance* i = by_kind_[static_cast<std::size_t>(kind)][k];
            if (i->alive_) f(*static_cast<T*>(i));
        }
    }
    template <class T>
    T* find(InstanceRef ref) {
        Instance* i = find_any(ref);
        return i && i->is<T>() ? static_cast<T*>(i) : nullptr;
    }
    Instance* find_any(InstanceRef ref);
    // The living instance of kind T nearest to (px, py), or null.
    template <class T>
    T* nearest(Num px, Num py) {
        return static_cast<T*>(nearest_of(kind_of<T>(), px, py));
    }
    // The first living instance of kind T whose shape overlaps `self`'s shape.
    template <class T>
    T* meeting(const Instance& self) {
        return static_cast<T*>(meeting_of(kind_of<T>(), self));
    }
    template <class T>
    T* at_point(Num px, Num py) {
        return static_cast<T*>(at_point_of(kind_of<T>(), px, py));
    }
    // The same for a kind known here only by its name (declared, defined elsewhere).
    Instance* at_point_of(KindId kind, Num px, Num py);
    // Every living instance of any kind, in creation order (tests and tools).
    [[nodiscard]] std::vector<Instance*> instances() const;

    // ---- screens
    void goto_screen(Screen s) { pending_ = s; }
    [[nodiscard]] Screen screen() const { return screen_; }
    [[nodiscard]] std::optional<Screen> pending_screen() const { return pending_; }
    [[nodiscard]] const ScreenDef& screen_def(Screen s) const {
        return screens_[static_cast<std::size_t>(s)];
    }
    ScreenDef& screen_def(Screen s) { return screens_[static_cast<std::size_t>(s)]; }
    Num room_width = 1024;
    Num room_height = 576;
    ViewRect view;

    // ---- the pointer in screen coordinates
    [[nodiscard]] Num mouse_x() const { return input_.pointer_x + view.x; }
    [[nodiscard]] Num mouse_y() const { return input_.pointer_y + view.y; }

    // ---- shared state and services
    RunState run;
    AppState app;
    Random random;
    // Services a build may lack. With none wired nothing is sent, posted or typed.
    Http* http = nullptr;                // replies reach the instances as events
    VideoMaker* videomaker = nullptr;    // the Theatre's videos, by a program beside the game
    GameService* gameservice = nullptr;  // Game Center on ios
    TextEntry* textentry = nullptr;
    // What a layer above hands its own instances (the online board's settings, say), held
    // by its type alone: the World neither knows nor reads it. One thing of each type; a
    // type never handed over, or handed over as null, reads as null.
    template <class T>
    void attach(T* thing) {
        const auto slot = static_cast<std::size_t>(attachment_slot<T>());
        if (attachments_.size() <= slot) attachments_.resize(slot + 1, nullptr);
        attachments_[slot] = const_cast<void*>(static_cast<const void*>(thing));
    }
    template <class T>
    [[nodiscard]] T* attached() const {
        const auto slot = static_cast<std::size_t>(attachment_slot<T>());
        return slot < attachments_.size() ? static_cast<T*>(attachments_[slot]) : nullptr;
    }
    [[nodiscard]] PlatformKind platform() const { return platform_; }
    void set_platform(PlatformKind k) { platform_ = k; }
    [[nodiscard]] const InputFrame& input() const { return input_; }
    [[nodiscard]] std::uint64_t frame_number() const { return frame_number_; }
    Canvas& canvas() { return services_.canvas; }
    Audio& audio() { return services_.audio; }
    Storage& storage() { return services_.storage; }
    Display& display() { return services_.display; }
    System& system() { return services_.system; }

private:
    friend class Instance;
    // A number of its own for each type handed over; `const T` and `T` are told apart, so
    // what was handed over read-only is only given back read-only.
    template <class T>
    static int attachment_slot() {
        static const int slot = next_attachment_slot();
        return slot;
    }
    void adopt(std::unique_ptr<Instance> inst, KindId kind, std::uint32_t handlers, Num x, Num y);
    std::vector<Instance*>& bucket(KindId kind) {
        const auto k = static_cast<std::size_t>(kind);
        return k < by_kind_.size() ? by_kind_[k] : new_bucket(kind);
    }
    std::vector<Instance*>& new_bucket(KindId kind);
    Instance* nearest_of(KindId kind, Num px, Num py);
    Instance* meeting_of(KindId kind, const Instance& self);
    void enter(Screen s);
    void reclaim();

    // Runs `handler` on every instance alive at the start of the pass, in creation order.
    template <class F>
    void pass(F&& handler) {
        const std::size_t n = all_.size();
        for (std::size_t k = 0; k < n; ++k) {
            Instance* i = all_[k].get();
            if (i->alive_) handler(*i);
        }
    }
    // The same for one handler, on the instances whose kinds override it. The World's own
    // list of who is alive with which handlers is read, not every instance: a pass that
    // calls nobody touches no instance.
    template <class F>
    void pass(HandlerBit bit, F&& handler) {
        const std::size_t n = all_.size();
        for (std::size_t k = 0; k < n; ++k) {
            if ((live_handlers_[k] & bit) != 0) handler(*all_[k]);
        }
    }
    // The phases of a frame, in the order `frame` runs them.
    void network_phase();
    void begin_step_phase();
    void alarm_phase();
    void keyboard_phase();
    void mouse_phase();
    void end_of_input_phase();
    void step_phase();
    void motion_phase();
    void collision_phase();
    void end_step_phase();
    void animation_phase();
    void before_draw_phase();
    template <class Wanted>
    void depth_order(Wanted&& wanted, std::vector<Instance*>& order);
    void end_of_frame();

    Services services_;
    PlatformKind platform_;
    ScreenTable screens_;
    Screen screen_ = Screen::boot;
    std::optional<Screen> pending_;
    InputFrame input_;
    std::uint64_t frame_number_ = 0;
    std::uint64_t next_id_ = 1;
    std::vector<std::unique_ptr<Instance>> all_;  // creation order
    std::vector<std::uint32_t> live_handlers_;      // by place in all_: its handlers, 0 once removed
    std::vector<std::vector<Instance*>> by_kind_;
    std::vector<Instance*> draw_order_;
    std::vector<Instance*> before_draw_order_;
    ViewRect previous_view_;
    bool entered_ = true;  // the last step entered a screen
    struct Stood {
        Instance* inst;
        double x, y, angle;
    };
    std::vector<Stood> stood_;  // where the instances a blended picture moved really stand
    std::vector<std::pair<int, std::size_t>> draw_depths_;
    bool dirty_ = false;  // something was removed and awaits reclaiming
    std::unique_ptr<CollisionSweep> sweep_;  // kept between frames to spare the heap
    std::vector<void*> attachments_;        // by attachment slot
};

inline RunState& Instance::run() const { return world_->run; }
inline AppState& Instance::app() const { return world_->app; }
inline const InputFrame& Instance::input() const { return world_->input(); }
inline PlatformKind Instance::platform() const { return world_->platform(); }

}  // namespace quorvex
