#include "core/collision_sweep.h"

#include <algorithm>
#include <limits>

namespace quorvex {

CollisionSweep::Placement CollisionSweep::Placement::of(const Instance& i) {
    return {i.x.raw(), i.y.raw(), i.image_angle.raw(), i.image_xscale.raw(),
            i.image_yscale.raw(), i.mask_index ? i.mask_index : i.sprite_index};
}

void CollisionSweep::Sweep::clear() {
    entries.clear();
    slots.clear();
    slot_of.clear();
    widest = 0;
    built = false;
}

bool CollisionSweep::Sweep::bring_up_to_date(Entry& e) {
    const Placement now = Placement::of(*e.inst);
    if (now == e.at) return false;
    // Only moved (a hazard pushed by its neighbours): carry the shape along.
    if (now.same_figure(e.at)) translate(e.shape, now.x - e.at.x, now.y - e.at.y);
    else e.shape = world_shape(*e.inst);
    e.at = now;
    return true;
}

void CollisionSweep::Sweep::reslot(std::uint32_t entry) {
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

CollisionSweep::Sweep& CollisionSweep::sweep_of(KindId kind,
                                                const std::vector<std::vector<Instance*>>& by_kind) {
    Sweep& s = sweeps_[static_cast<std::size_t>(kind)];
    if (s.built) return s;
    s.built = true;
    for (Instance* i : by_kind[static_cast<std::size_t>(kind)]) {
        // Born during this phase: it joins from the next phase on.
        if (!i->alive_ || i->id_ > last_old_id_) continue;
        auto& e = s.entries.emplace_back(Entry{i, Placement::of(*i), world_shape(*i)});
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
}

// A handler may move, turn, rescale or remove itself and the instance it met: later
// queries must find both where they are now, however far they went.
void CollisionSweep::follow(Instance& i) {
    const auto kind = static_cast<std::size_t>(i.kind_);
    if (kind >= sweeps_.size() || !sweeps_[kind].built) return;
    Sweep& s = sweeps_[kind];
    const std::uint32_t entry = i.collision_entry_;
    if (entry >= s.entries.size() || s.entries[entry].inst != &i) return;
    auto& e = s.entries[entry];
    if (!i.alive_) {
        e.shape.kind = Shape::Kind::none;
        s.reslot(entry);
    } else if (Sweep::bring_up_to_date(e)) {
        s.reslot(entry);
    }
}

void CollisionSweep::meet(Instance& self, const Shape& mine, Sweep& s) {
    hits_.clear();
    redrawn_.clear();
    const double from = mine.left - s.widest;
    auto it = std::lower_bound(s.slots.begin(), s.slots.end(), from,
                               [](const Slot& k, double v) { return k.left < v; });
    // First the boxes that reach `mine`, read from the slots alone.
    if (near_.size() < s.slots.size()) near_.resize(s.slots.size());
    std::size_t reaching = 0;
    for (; it != s.slots.end() && it->left <= mine.right; ++it) {
        if (it->top > mine.bottom || it->bottom < mine.top || it->right < mine.left || it->inst == &self)
            continue;
        near_[reaching++] = it->entry;
    }
    for (std::size_t k = 0; k < reaching; ++k) {
        const std::uint32_t entry = near_[k];
        auto& e = s.entries[entry];
        if (!e.inst->alive_) continue;
        // Exact test on where the other stands now, should something else have moved it.
        if (Sweep::bring_up_to_date(e)) redrawn_.push_back(entry);
        if (overlaps(mine, e.shape)) hits_.push_back(entry);
    }
    for (const std::uint32_t entry : redrawn_) s.reslot(entry);
    std::sort(hits_.begin(), hits_.end(), [&](std::uint32_t a, std::uint32_t b) {
        return s.entries[a].inst->id_ < s.entries[b].inst->id_;
    });
    touched_.clear();
    touched_.push_back(&self);
    for (const std::uint32_t entry : hits_) {
        if (!self.alive_) break;
        Instance* other = s.entries[entry].inst;
        if (!other->alive_) continue;
        self.collision(*other);
        touched_.push_back(other);
    }
    for (Instance* i : touched_) follow(*i);
}

void CollisionSweep::run(const std::vector<std::unique_ptr<Instance>>& all,
                         const std::vector<std::vector<Instance*>>& by_kind) {
    if (sweeps_.size() < by_kind.size()) sweeps_.resize(by_kind.size());
    for (Sweep& s : sweeps_) s.clear();
    // Ids grow with creation: everything newer than this was made by a handler of the phase.
    last_old_id_ = all.empty() ? 0 : all.back()->id_;
    // By place, not by reference: handlers may create instances, which grows `all`.
    const std::size_t n = all.size();
    for (std::size_t k = 0; k < n; ++k) {
        Instance& self = *all[k];
        if (!self.alive_ || self.collide_kinds_.empty()) continue;
        const Shape mine = world_shape(self);
        if (mine.kind == Shape::Kind::none) continue;
        for (const KindId kind : self.collide_kinds_) {
            if (static_cast<std::size_t>(kind) >= sweeps_.size()) continue;
            meet(self, mine, sweep_of(kind, by_kind));
            if (!self.alive_) break;
        }
    }
}

}  // namespace quorvex
