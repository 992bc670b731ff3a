#include "core/world.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/collision.h"

namespace quorvex {

namespace {

// What a collision shape depends on. A crowd of hazards asks for each other's shapes many
// times a frame, and most of them have not moved since the last time.
struct Placement {
    double x, y, angle, xscale, yscale;
    const SpriteInfo* mask;
    static Placement of(const Instance& i) {
        return {i.x.raw(), i.y.raw(), i.image_angle.raw(), i.image_xscale.raw(),
                i.image_yscale.raw(), i.mask_index ? i.mask_index : i.sprite_index};
    }
    bool operator==(const Placement&) const = default;
    // The same shape, perhaps somewhere else.
    [[nodiscard]] bool same_figure(const Placement& o) const {
        return angle == o.angle && xscale == o.xscale && yscale == o.yscale && mask == o.mask;
    }
};

}  // namespace

// Broad phase: the instances of each kind that someone collides with, sorted by the left
// edge of their bounding box; a query walks only the slice that can reach it. The slice is
// read from a compact copy of the boxes, so that rejecting a far neighbour touches neither
// the instance nor its shape; the boxes are kept true as handlers move what they touch.
struct World::CollisionScratch {
    struct Entry {
        Instance* inst;
        Placement at;  // where `shape` was worked out
        Shape shape;
    };
    struct Slot {
        double left, right, top, bottom;  // the box of entries[entry].shape
        const Instance* inst;
        std::uint32_t entry;
    };
    struct Sweep {
        std::vector<Entry> entries;
        std::vector<Slot> slots;           // by left edge
        std::vector<std::uint32_t> slot_of;  // entry -> its place in `slots`
        double widest = 0;
        bool built = false;

        // Brings an entry's shape to where its instance stands now; false if it already was.
        static bool bring_up_to_date(Entry& e) {
            const Placement now = Placement::of(*e.inst);
            if (now == e.at) return false;
            // Only moved (a hazard pushed by its neighbours): carry the shape along.
            if (now.same_figure(e.at)) translate(e.shape, now.x - e.at.x, now.y - e.at.y);
            else e.shape = world_shape(*e.inst);
            e.at = now;
            return true;
        }

        // Puts an entry's new box into its slot and the slot back in order.
        void reslot(std::uint32_t entry) {
            const Shape& sh = entries[entry].shape;
            std::size_t p = slot_of[entry];
            slots[p] = {sh.left, sh.right, sh.top, sh.bottom, entries[entry].inst, entry};
            if (sh.kind == Shape::Kind::none) {
                // Nothing to meet any more: a box no query passes.
                slots[p].top = std::numeric_limits<double>::infinity();
                slots[p].bottom = -std::numeric_limits<double>::infinity();
            } else {
                widest = std::max(widest, sh.right - sh.left);
            }
            auto swap_with = [&](std::size_t q) {
                std::swap(slots[p], slots[q]);
                slot_of[slots[p].entry] = static_cast<std::uint32_t>(p);
                p = q;
                slot_of[slots[p].entry] = static_cast<std::uint32_t>(p);
            };
            while (p > 0 && slots[p - 1].left > slots[p].left) swap_with(p - 1);
            while (p + 1 < slots.size() && slots[p + 1].left < slots[p].left) swap_with(p + 1);
        }
    };
    std::vector<Sweep> sweeps;
    std::vector<std::uint32_t> near;      // entries of the sweep being asked whose boxes reach
    std::vector<std::uint32_t> hits;      // ... and whose shapes overlap
    std::vector<std::uint32_t> redrawn;   // entries whose shape a query had to bring up to date
    std::vector<Instance*> touched;       // the parties of the handlers just run
};

World::World(Services services, PlatformKind platform, ScreenTable screens)
    : services_(services),
      platform_(platform),
      screens_(std::move(screens)),
      scratch_(std::make_unique<CollisionScratch>()) {}

World::~World() = default;

void World::adopt(std::unique_ptr<Instance> inst, KindId kind, Num x, Num y) {
    inst->world_ = this;
    inst->kind_ = kind;
    inst->id_ = next_id_++;
    inst->x = x;
    inst->y = y;
    inst->xstart = x;
    inst->ystart = y;
    bucket(kind).push_back(inst.get());
    all_.push_back(std::move(inst));
}

std::vector<Instance*>& World::bucket(KindId kind) {
    if (static_cast<std::size_t>(kind) >= by_kind_.size()) by_kind_.resize(static_cast<std::size_t>(kind) + 1);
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
        const double d = std::hypot((i->x - px).raw(), (i->y - py).raw());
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
    dirty_ = false;
}

void World::frame(const InputFrame& input) {
    input_ = input;
    ++frame_number_;

    // Replies of the network come first, as events: whoever listens sees them before the
    // frame's own handlers run.
    if (http)
        for (const HttpReply& reply : http->poll()) pass([&reply](Instance& i) { i.http_reply(reply); });
    pass([](Instance& i) { i.begin_step(); });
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
    keyboard_phase();
    mouse_phase();
    pass([](Instance& i) { i.step(); });
    motion_phase();
    collision_phase();
    pass([](Instance& i) { i.end_step(); });
    animation_phase();
    draw_phase();

    reclaim();
    if (pending_) {
        const Screen next = *pending_;
        pending_.reset();
        enter(next);
    }
    // What this frame's handlers closed reaches the disk now, in one replace per file.
    services_.storage.flush();
}

void World::keyboard_phase() {
    if (!input_.any_key_held) pass([](Instance& i) { i.no_key(); });
    for (std::size_t k = 0; k < static_cast<std::size_t>(Key::count); ++k) {
        if (input_.pressed.test(k)) pass([k](Instance& i) { i.key_pressed(static_cast<Key>(k)); });
    }
    for (std::size_t k = 0; k < static_cast<std::size_t>(Key::count); ++k) {
        if (input_.released.test(k)) pass([k](Instance& i) { i.key_released(static_cast<Key>(k)); });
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
    if (input_.pointer_held) pass([](Instance& i) { i.mouse_held(); });
    if (input_.pointer_pressed) pass([](Instance& i) { i.mouse_pressed(); });
    if (input_.pointer_released) pass([](Instance& i) { i.mouse_released(); });
}

void World::motion_phase() {
    pass([](Instance& i) {
        if (i.speed != 0) {
            const double a = i.direction.raw() * std::numbers::pi / 180.0;
            i.x += Num(i.speed.raw() * std::cos(a));
            i.y -= Num(i.speed.raw() * std::sin(a));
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

void World::collision_phase() {
    using Sweep = CollisionScratch::Sweep;
    using Slot = CollisionScratch::Slot;
    auto& sweeps = scratch_->sweeps;
    if (sweeps.size() < by_kind_.size()) sweeps.resize(by_kind_.size());
    for (Sweep& s : sweeps) {
        s.entries.clear();
        s.slots.clear();
        s.slot_of.clear();
        s.widest = 0;
        s.built = false;
    }
    auto sweep_of = [&](KindId kind) -> Sweep& {
        Sweep& s = sweeps[static_cast<std::size_t>(kind)];
        if (s.built) return s;
        s.built = true;
        for (Instance* i : by_kind_[static_cast<std::size_t>(kind)]) {
            if (!i->alive_) continue;
            auto& e = s.entries.emplace_back(CollisionScratch::Entry{i, Placement::of(*i), world_shape(*i)});
            if (e.shape.kind == Shape::Kind::none) {
                s.entries.pop_back();
                continue;
            }
            const auto entry = static_cast<std::uint32_t>(s.entries.size() - 1);
            i->collision_entry_ = entry;
            s.widest = std::max(s.widest, e.shape.right - e.shape.left);
            s.slots.push_back({e.shape.left, e.shape.right, e.shape.top, e.shape.bottom, i, entry});
        }
        std::sort(s.slots.begin(), s.slots.end(), [](const Slot& a, const Slot& b) { return a.left < b.left; });
        s.slot_of.resize(s.entries.size());
        for (std::size_t p = 0; p < s.slots.size(); ++p) s.slot_of[s.slots[p].entry] = static_cast<std::uint32_t>(p);
        return s;
    };
    // A handler may move, turn, rescale or remove itself and the instance it met: later
    // queries must find both where they are now, however far they went.
    auto follow = [&](Instance& i) {
        const auto kind = static_cast<std::size_t>(i.kind_);
        if (kind >= sweeps.size() || !sweeps[kind].built) return;
        Sweep& s = sweeps[kind];
        const std::uint32_t entry = i.collision_entry_;
        if (entry >= s.entries.size() || s.entries[entry].inst != &i) return;
        auto& e = s.entries[entry];
        if (!i.alive_) {
            e.shape.kind = Shape::Kind::none;
            s.reslot(entry);
        } else if (Sweep::bring_up_to_date(e)) {
            s.reslot(entry);
        }
    };

    auto& near = scratch_->near;
    auto& hits = scratch_->hits;
    auto& redrawn = scratch_->redrawn;
    auto& touched = scratch_->touched;
    pass([&](Instance& self) {
        if (self.collide_kinds_.empty()) return;
        const Shape mine = world_shape(self);
        if (mine.kind == Shape::Kind::none) return;
        for (const KindId kind : self.collide_kinds_) {
            if (static_cast<std::size_t>(kind) >= sweeps.size()) continue;
            Sweep& s = sweep_of(kind);
            hits.clear();
            redrawn.clear();
            const double from = mine.left - s.widest;
            auto it = std::lower_bound(s.slots.begin(), s.slots.end(), from,
                                       [](const Slot& k, double v) { return k.left < v; });
            // First the boxes that reach `mine`, read from the slots alone.
            if (near.size() < s.slots.size()) near.resize(s.slots.size());
            std::size_t reaching = 0;
            for (; it != s.slots.end() && it->left <= mine.right; ++it) {
                if (it->top > mine.bottom || it->bottom < mine.top || it->right < mine.left || it->inst == &self)
                    continue;
                near[reaching++] = it->entry;
            }
            for (std::size_t k = 0; k < reaching; ++k) {
                const std::uint32_t entry = near[k];
                auto& e = s.entries[entry];
                if (!e.inst->alive_) continue;
                // Exact test on where the other stands now, should something else have moved it.
                if (Sweep::bring_up_to_date(e)) redrawn.push_back(entry);
                if (overlaps(mine, e.shape)) hits.push_back(entry);
            }
            for (const std::uint32_t entry : redrawn) s.reslot(entry);
            std::sort(hits.begin(), hits.end(), [&](std::uint32_t a, std::uint32_t b) {
                return s.entries[a].inst->id_ < s.entries[b].inst->id_;
            });
            touched.clear();
            touched.push_back(&self);
            for (const std::uint32_t entry : hits) {
                if (!self.alive_) break;
                Instance* other = s.entries[entry].inst;
                if (!other->alive_) continue;
                self.collision(*other);
                touched.push_back(other);
            }
            for (Instance* i : touched) follow(*i);
            if (!self.alive_) return;
        }
    });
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

void World::draw_phase() {
    // Back to front, and in creation order within a depth. A screen uses a handful of
    // depths, so the instances are dealt out by depth rather than sorted.
    std::vector<Instance*>& order = draw_order_;
    std::vector<std::pair<int, std::size_t>>& depths = draw_depths_;  // depth, first place
    order.clear();
    depths.clear();
    for (const auto& p : all_) {
        if (!p->alive_ || !p->visible) continue;
        const int d = p->depth;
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
    for (const auto& p : all_) {
        if (!p->alive_ || !p->visible) continue;
        const int d = p->depth;
        auto at = std::find_if(depths.begin(), depths.end(), [d](const auto& e) { return e.first == d; });
        order[at->second++] = p.get();
    }
    Canvas& c = services_.canvas;
    c.begin_frame(view);
    for (Instance* i : order)
        if (i->alive_) i->draw(c);
    c.end_frame();
}

}  // namespace quorvex
