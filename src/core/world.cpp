#include "core/world.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/collision.h"
#include "core/collision_sweep.h"
#include "core/exact_math.h"

namespace quorvex {

int next_attachment_slot() {
    static std::atomic<int> next{0};
    return next++;
}

World::World(Services services, PlatformKind platform, ScreenTable screens)
    : services_(services),
      platform_(platform),
      screens_(std::move(screens)),
      sweep_(std::make_unique<CollisionSweep>()) {}

World::~World() = default;

void World::adopt(std::unique_ptr<Instance> inst, KindId kind, std::uint32_t handlers, Num x, Num y) {
    inst->world_ = this;
    inst->kind_ = kind;
    inst->handlers_ = handlers;
    inst->id_ = next_id_++;
    inst->x = x;
    inst->y = y;
    inst->xstart = x;
    inst->ystart = y;
    inst->place_ = static_cast<std::uint32_t>(all_.size());
    bucket(kind).push_back(inst.get());
    live_handlers_.push_back(handlers);
    all_.push_back(std::move(inst));
}

std::vector<Instance*>& World::new_bucket(KindId kind) {
    by_kind_.resize(static_cast<std::size_t>(kind) + 1);
    return by_kind_[static_cast<std::size_t>(kind)];
}

Instance* World::find_any(InstanceRef ref) {
    if (!ref) return nullptr;
    // Ids grow with creation order, and so does the list.
    const auto it = std::lower_bound(all_.begin(), all_.end(), ref.id,
                                     [](const auto& p, std::uint64_t id) { return p->id_ < id; });
    if (it == all_.end() || (*it)->id_ != ref.id || !(*it)->alive_) return nullptr;
    return it->get();
}

std::vector<Instance*> World::instances() const {
    std::vector<Instance*> out;
    for (const auto& p : all_)
        if (p->alive_) out.push_back(p.get());
    return out;
}

Instance* World::nearest_of(KindId kind, Num px, Num py) {
    Instance* best = nullptr;
    double best_d = std::numeric_limits<double>::max();
    for (Instance* i : bucket(kind)) {
        if (!i->alive_) continue;
        const double d = length_of((i->x - px).raw(), (i->y - py).raw());
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

Instance* World::meeting_of(KindId kind, const Instance& self) {
    const Shape mine = world_shape(self);
    for (Instance* i : bucket(kind)) {
        if (!i->alive_ || i == &self) continue;
        if (overlaps(mine, world_shape(*i))) return i;
    }
    return nullptr;
}

Instance* World::at_point_of(KindId kind, Num px, Num py) {
    for (Instance* i : bucket(kind)) {
        if (i->alive_ && contains(world_shape(*i), {px.raw(), py.raw()})) return i;
    }
    return nullptr;
}

void World::start(Screen first) {
    pending_.reset();
    enter(first);
}

void World::enter(Screen s) {
    entered_ = true;
    for (auto& p : all_)
        if (!p->persistent && p->alive_) p->destroy();
    reclaim();
    screen_ = s;
    const ScreenDef& def = screen_def(s);
    room_width = def.width;
    room_height = def.height;
    view = ViewRect{0, 0, def.view_w.raw(), def.view_h.raw()};
    if (def.populate) def.populate(*this);
}

void World::reclaim() {
    if (!dirty_) return;
    for (auto& list : by_kind_)
        std::erase_if(list, [](Instance* i) { return !i->alive_; });
    std::erase_if(all_, [](const std::unique_ptr<Instance>& p) { return !p->alive_; });
    live_handlers_.resize(all_.size());
    for (std::size_t k = 0; k < all_.size(); ++k) {
        all_[k]->place_ = static_cast<std::uint32_t>(k);
        live_handlers_[k] = all_[k]->handlers_;
    }
    dirty_ = false;
}

// One frame, phase by phase, in the order every handler of the game is written for.
void World::frame(const InputFrame& input) {
    input_ = input;
    ++frame_number_;
    // What this step starts from, for pictures between it and the one before.
    for (const auto& p : all_) {
        Instance& i = *p;
        i.has_previous_ = true;
        i.previous_x_ = i.x.raw();
        i.previous_y_ = i.y.raw();
        i.previous_angle_ = i.image_angle.raw();
    }
    previous_view_ = view;
    entered_ = false;

    network_phase();
    begin_step_phase();
    alarm_phase();
    keyboard_phase();
    mouse_phase();
    end_of_input_phase();
    step_phase();
    motion_phase();
    collision_phase();
    end_step_phase();
    animation_phase();
    before_draw_phase();
    end_of_frame();
}

// Replies of the network come first, as events: whoever listens sees them before the
// frame's own handlers run.
void World::network_phase() {
    if (!http) return;
    for (const HttpReply& reply : http->poll()) pass(on_http_reply, [&reply](Instance& i) { i.http_reply(reply); });
}

void World::begin_step_phase() {
    pass(on_begin_step, [](Instance& i) { i.begin_step(); });
}

void World::alarm_phase() {
    pass([](Instance& i) {
        // Most instances have no alarm set: one look at all twelve spares them the loop.
        bool any = false;
        for (const int a : i.alarms) any |= a >= 0;
        if (!any) return;
        for (int n = 0; n < Instance::alarm_count && i.alive_; ++n) {
            int& a = i.alarms[static_cast<std::size_t>(n)];
            if (a > 0 && --a == 0) {
                a = -1;
                i.alarm(n);
            } else if (a == 0) {
                a = -1;
            }
        }
    });
}

void World::keyboard_phase() {
    if (!input_.any_key_held) pass(on_no_key, [](Instance& i) { i.no_key(); });
    for (std::size_t k = 0; k < static_cast<std::size_t>(Key::count); ++k) {
        if (input_.pressed.test(k)) pass(on_key_pressed, [k](Instance& i) { i.key_pressed(static_cast<Key>(k)); });
    }
    for (std::size_t k = 0; k < static_cast<std::size_t>(Key::count); ++k) {
        if (input_.released.test(k)) pass(on_key_released, [k](Instance& i) { i.key_released(static_cast<Key>(k)); });
    }
}

void World::mouse_phase() {
    const Vec2 p{mouse_x().raw(), mouse_y().raw()};
    // Handlers bound to one instance first: pressed on it, released on it, pointer leaves it.
    pass([&](Instance& i) {
        if (!i.pointer_events) return;
        const bool inside = contains(world_shape(i), p);
        if (inside && input_.pointer_pressed) i.mouse_pressed_on();
        if (inside && input_.pointer_released && i.alive_) i.mouse_released_on();
        if (!inside && i.pointer_inside_ && i.alive_) i.mouse_leave();
        i.pointer_inside_ = inside;
    });
    // Then those that act anywhere on the screen.
    if (input_.pointer_held) pass(on_mouse_held, [](Instance& i) { i.mouse_held(); });
    if (input_.pointer_pressed) pass(on_mouse_pressed, [](Instance& i) { i.mouse_pressed(); });
    if (input_.pointer_released) pass(on_mouse_released, [](Instance& i) { i.mouse_released(); });
}

void World::end_of_input_phase() {
    pass(on_end_of_input, [](Instance& i) { i.end_of_input(); });
}

namespace {

// The cosine and sine of a heading, as the motion works them out.
struct Heading {
    double cos, sin;
    static Heading of(double degrees) {
        const double a = degrees * std::numbers::pi / 180.0;
        return {exact::cos(a), exact::sin(a)};
    }
};

// Hazards and pickups round their headings to whole degrees every frame, so a swarm asks for
// the same few hundred cosines and sines over and over: those are kept, made by the very calls
// the motion makes, and any other heading is worked out as it comes.
Heading heading_of(double degrees) {
    static const std::array<Heading, 360> whole = [] {
        std::array<Heading, 360> t{};
        // Read back through memory, so the compiler cannot work the table out by its own
        // arithmetic: it must hold what the motion's own functions give.
        volatile int first = 0;
        for (int d = first; d < 360; ++d) t[static_cast<std::size_t>(d)] = Heading::of(d);
        return t;
    }();
    // Not -0 (its sine keeps the sign) and not NaN.
    if (degrees >= 0.0 && degrees < 360.0 && !std::signbit(degrees)) {
        const int d = static_cast<int>(degrees);
        if (static_cast<double>(d) == degrees) return whole[static_cast<std::size_t>(d)];
    }
    return Heading::of(degrees);
}

}  // namespace

void World::motion_phase() {
    pass([](Instance& i) {
        if (i.speed != 0) {
            const Heading h = heading_of(i.direction.raw());
            i.x += Num(i.speed.raw() * h.cos);
            i.y -= Num(i.speed.raw() * h.sin);
        }
        if (i.path && i.path->length() > 0 && i.path_speed != 0) {
            double f = i.path_position.raw() + i.path_speed.raw() / i.path->length();
            // The path starts over at its end.
            f -= std::floor(f);
            i.path_position = f;
            const Vec2 at = i.path->at(f);
            i.x = i.path_xstart + at.x;
            i.y = i.path_ystart + at.y;
        }
    });
}

void World::step_phase() {
    pass(on_step, [](Instance& i) { i.step(); });
}

void World::collision_phase() { sweep_->run(all_, by_kind_); }

void World::end_step_phase() {
    pass(on_end_step, [](Instance& i) { i.end_step(); });
}

void World::animation_phase() {
    pass([](Instance& i) {
        if (i.image_speed == 0) return;
        const double n = i.frame_count();
        double f = i.image_index.raw() + i.image_speed.raw();
        bool wrapped = false;
        if (f >= n) {
            f -= n;
            wrapped = true;
        } else if (f < 0) {
            f += n;
            wrapped = true;
        }
        i.image_index = f;
        if (wrapped) i.animation_end();
    });
}

// Back to front, and in creation order within a depth, the instances `wanted` picks by
// their place. A screen uses a handful of depths, so the instances are dealt out by depth
// rather than sorted.
template <class Wanted>
void World::depth_order(Wanted&& wanted, std::vector<Instance*>& order) {
    std::vector<std::pair<int, std::size_t>>& depths = draw_depths_;  // depth, first place
    order.clear();
    depths.clear();
    for (std::size_t k = 0; k < all_.size(); ++k) {
        if (!wanted(k)) continue;
        const int d = all_[k]->depth;
        auto at = std::find_if(depths.begin(), depths.end(), [d](const auto& e) { return e.first == d; });
        if (at == depths.end()) depths.push_back({d, 0});
        else ++at->second;  // counts first, places later
    }
    std::sort(depths.begin(), depths.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::size_t place = 0;
    for (auto& [d, n] : depths) {
        const std::size_t count = n + 1;
        n = place;
        place += count;
    }
    order.resize(place);
    for (std::size_t k = 0; k < all_.size(); ++k) {
        if (!wanted(k)) continue;
        const int d = all_[k]->depth;
        auto at = std::find_if(depths.begin(), depths.end(), [d](const auto& e) { return e.first == d; });
        order[at->second++] = all_[k].get();
    }
}

// The picture's turns, in the order the picture is drawn: the visible instances with a
// handler for it, the order fixed as the phase starts.
void World::before_draw_phase() {
    depth_order([this](std::size_t k) { return (live_handlers_[k] & on_before_draw) != 0 && all_[k]->visible; },
                before_draw_order_);
    for (Instance* i : before_draw_order_)
        if (i->alive_) i->before_draw();
}

namespace {

double between(double from, double to, double blend) { return from + (to - from) * blend; }

}  // namespace

void World::draw(double blend) {
    Canvas& c = services_.canvas;
    // The picture between two steps lends the handlers the positions of that moment and
    // gives them back, to the bit, once it is drawn.
    const bool blending = blend < 1 && !entered_ && !run.pause.on();
    stood_.clear();
    const ViewRect stood_view = view;
    if (blending) {
        for (const auto& p : all_) {
            Instance& i = *p;
            if (!i.alive_ || !i.has_previous_) continue;
            const double x = i.x.raw(), y = i.y.raw(), angle = i.image_angle.raw();
            if (x == i.previous_x_ && y == i.previous_y_ && angle == i.previous_angle_) continue;
            const double moved = length_of(x - i.previous_x_, y - i.previous_y_);
            if (moved > std::abs(i.speed.raw()) + 1) continue;  // a jump is drawn where it landed
            stood_.push_back({&i, x, y, angle});
            i.x = between(i.previous_x_, x, blend);
            i.y = between(i.previous_y_, y, blend);
            // The short way round: a heading from 359 to 1 turns by 2 degrees, not back by 358.
            i.image_angle = angle - (1 - blend) * angle_difference(angle, i.previous_angle_).raw();
        }
        const ViewRect& was = previous_view_;
        const bool same_size = was.w == view.w && was.h == view.h;
        if (same_size && length_of(view.x - was.x, view.y - was.y) <= view_reach) {
            view.x = between(was.x, view.x, blend);
            view.y = between(was.y, view.y, blend);
        }
    }
    // On a canvas that keeps nothing, an instance that only draws its sprite shows nothing:
    // only the kinds with draw handlers of their own take their turn. The World's list of
    // live handlers tells those apart without touching the others.
    const bool own_draw_only = c.discards_everything();
    depth_order(
        [this, own_draw_only](std::size_t k) {
            if (own_draw_only) return (live_handlers_[k] & on_draw) != 0 && all_[k]->visible;
            return all_[k]->alive_ && all_[k]->visible;
        },
        draw_order_);
    c.begin_frame(view);
    for (const Instance* i : draw_order_)
        if (i->alive_) i->draw(c);
    c.end_frame();
    for (const Stood& s : stood_) {
        s.inst->x = s.x;
        s.inst->y = s.y;
        s.inst->image_angle = s.angle;
    }
    view = stood_view;
}

// What the frame's handlers removed is gone, a screen change asked for takes effect, and
// what they closed in the save directory reaches the disk, in one replace per file.
void World::end_of_frame() {
    reclaim();
    if (pending_) {
        const Screen next = *pending_;
        pending_.reset();
        enter(next);
    }
    services_.storage.flush();
}

}  // namespace quorvex
