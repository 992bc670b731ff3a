#include "core/collision_sweep.h"

#include <algorithm>
#include <limits>

namespace quorvex {

void CollisionSweep::Sweep::clear() {
    used = 0;
    left.clear();
    right.clear();
    top.clear();
    bottom.clear();
    // The order of the last frame is kept to sort this one's from: the addresses are only
    // ever compared, never followed (those instances may be gone).
    last_order.swap(slot_inst);
    slot_inst.clear();
    last_slot_of.swap(slot_of);
    slot_of.clear();
    slot_entry.clear();
    widest = 0;
    built = false;
}

void CollisionSweep::Sweep::redraw(Entry& e, const Placement& now) {
    // Only moved (a hazard pushed by its neighbours): carry the shape along.
    if (now.same_figure(e.at)) translate(e.shape, now.x - e.at.x, now.y - e.at.y);
    else place_shape(e.shape, *e.inst);
    e.at = now;
}

void CollisionSweep::Sweep::set_slot(std::size_t p, std::uint32_t entry) {
    const Shape& sh = entries[entry].shape;
    left[p] = sh.left;
    right[p] = sh.right;
    top[p] = sh.top;
    bottom[p] = sh.bottom;
    slot_inst[p] = entries[entry].inst;
    slot_entry[p] = entry;
    slot_of[entry] = static_cast<std::uint32_t>(p);
    if (sh.kind == Shape::Kind::none) {
        // Nothing to meet any more: a box no query passes.
        top[p] = std::numeric_limits<double>::infinity();
        bottom[p] = -std::numeric_limits<double>::infinity();
        return;
    }
    widest = std::max(widest, sh.right - sh.left);
    reach_left = std::min(reach_left, sh.left);
    reach_right = std::max(reach_right, sh.right);
    reach_top = std::min(reach_top, sh.top);
    reach_bottom = std::max(reach_bottom, sh.bottom);
}

void CollisionSweep::Sweep::swap_slots(std::size_t p, std::size_t q) {
    std::swap(left[p], left[q]);
    std::swap(right[p], right[q]);
    std::swap(top[p], top[q]);
    std::swap(bottom[p], bottom[q]);
    std::swap(slot_inst[p], slot_inst[q]);
    std::swap(slot_entry[p], slot_entry[q]);
    slot_of[slot_entry[p]] = static_cast<std::uint32_t>(p);
    slot_of[slot_entry[q]] = static_cast<std::uint32_t>(q);
}

void CollisionSweep::Sweep::reslot(std::uint32_t entry) {
    std::size_t p = slot_of[entry];
    set_slot(p, entry);
    for (; p > 0 && left[p - 1] > left[p]; --p) swap_slots(p - 1, p);
    for (; p + 1 < size() && left[p + 1] < left[p]; ++p) swap_slots(p, p + 1);
}

CollisionSweep::Sweep& CollisionSweep::sweep_of(KindId kind,
                                                const std::vector<std::vector<Instance*>>& by_kind) {
    Sweep& s = sweeps_[static_cast<std::size_t>(kind)];
    if (s.built) return s;
    s.built = true;
    by_last_.assign(s.last_order.size(), no_entry);
    for (Instance* i : by_kind[static_cast<std::size_t>(kind)]) {
        // Born during this phase: it joins from the next phase on.
        if (!i->alive_ || i->id_ > last_old_id_) continue;
        // The room of earlier frames is reused as it stands: no entry is built twice.
        if (s.used == s.entries.size()) s.entries.emplace_back();
        Entry& e = s.entries[s.used];
        e.inst = i;
        e.at = Placement::of(*i);
        place_shape(e.shape, *i);
        if (e.shape.kind == Shape::Kind::none) continue;
        const auto entry = static_cast<std::uint32_t>(s.used++);
        // Where it stood in the last frame's order, if it was in it.
        const std::uint32_t was = i->collision_entry_;
        if (was < s.last_slot_of.size() && s.last_order[s.last_slot_of[was]] == i) {
            by_last_[s.last_slot_of[was]] = entry;
        } else {
            newcomers_.push_back(entry);
        }
        i->collision_entry_ = entry;
    }
    order_.clear();
    for (std::uint32_t& entry : by_last_) {
        if (entry != no_entry) order_.emplace_back(s.entries[entry].shape.left, entry);
        entry = no_entry;
    }
    for (const std::uint32_t entry : newcomers_) order_.emplace_back(s.entries[entry].shape.left, entry);
    newcomers_.clear();
    // A swarm moves a few pixels a frame: in the last frame's order its left edges are
    // nearly sorted, and an insertion sort has little to carry. Should the order have
    // scrambled (a crowd just made, a blast), the general sort takes over.
    const std::size_t count = order_.size();
    std::size_t carried = 0;
    for (std::size_t k = 1; k < count && carried <= 4 * count; ++k) {
        const auto item = order_[k];
        std::size_t j = k;
        for (; j > 0 && order_[j - 1].first > item.first; --j) order_[j] = order_[j - 1];
        order_[j] = item;
        carried += k - j;
    }
    if (carried > 4 * count)
        std::sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::size_t n = order_.size();
    for (auto* side : {&s.left, &s.right, &s.top, &s.bottom}) side->resize(n);
    s.slot_inst.resize(n);
    s.slot_entry.resize(n);
    s.slot_of.resize(n);
    if (n > 0) {
        const Shape& first = s.entries[order_[0].second].shape;
        s.reach_left = first.left;
        s.reach_right = first.right;
        s.reach_top = first.top;
        s.reach_bottom = first.bottom;
    }
    for (std::size_t p = 0; p < n; ++p) s.set_slot(p, order_[p].second);
    return s;
}

void CollisionSweep::meet(Instance& self, const Shape& mine, Sweep& s) {
    redrawn_.clear();
    const double from = mine.left - s.widest;
    const std::size_t n = s.size();
    // The first slot whose left edge is not left of `from`. A member of the kind asking for
    // its own kind starts from its own slot, a step or two of boxes from there; anyone else
    // finds it in a fixed number of halvings whose every step is a select, not a branch: a
    // swarm's queries land anywhere.
    const double* const left = s.left.data();
    std::size_t p = 0;
    if (self.collision_entry_ < s.used && s.entries[self.collision_entry_].inst == &self) {
        p = s.slot_of[self.collision_entry_];
        if (left[p] >= from) {
            while (p > 0 && left[p - 1] >= from) --p;
        } else {
            while (p < n && left[p] < from) ++p;
        }
    } else {
        std::size_t count = n;
        while (count > 0) {
            const std::size_t half = count / 2;
            const bool right_of = left[p + half] < from;
            p = right_of ? p + half + 1 : p;
            count = right_of ? count - half - 1 : half;
        }
    }
    // First the boxes that reach `mine`, read from the slots alone: every neighbour in the
    // slice is written down, and kept only if its box reaches.
    if (near_.size() < n) near_.resize(n);
    if (hits_.size() < n) hits_.resize(n);
    std::uint32_t* const near = near_.data();
    const double ml = mine.left, mr = mine.right, mt = mine.top, mb = mine.bottom;
    std::size_t reaching = 0;
    for (; p < n && s.left[p] <= mr; ++p) {
        // Each test as a bit, and the bits together: no branch for any of them.
        const unsigned reaches = static_cast<unsigned>(!(s.top[p] > mb)) & static_cast<unsigned>(!(s.bottom[p] < mt)) &
                                 static_cast<unsigned>(!(s.right[p] < ml)) &
                                 static_cast<unsigned>(s.slot_inst[p] != &self);
        near[reaching] = s.slot_entry[p];
        reaching += reaches;
    }
    std::uint32_t* const hits = hits_.data();
    std::size_t met = 0;
    if (trusted_) {
        // Whoever was removed or moved in the phase was followed: its box and shape stand
        // where it is, and a removed one's box reaches nothing.
        for (std::size_t k = 0; k < reaching; ++k) {
            const std::uint32_t entry = near[k];
            hits[met] = entry;
            met += static_cast<std::size_t>(overlaps_fast(mine, s.entries[entry].shape));
        }
        reaching = 0;
    }
    for (std::size_t k = 0; k < reaching; ++k) {
        const std::uint32_t entry = near[k];
        auto& e = s.entries[entry];
        if (!e.inst->alive_) continue;
        // Exact test on where the other stands now, should something else have moved it.
        if (Sweep::bring_up_to_date(e)) redrawn_.push_back(entry);
        // Written down either way, and kept only if the shapes overlap: whether neighbours
        // in a swarm touch is anybody's guess.
        hits[met] = entry;
        met += static_cast<std::size_t>(overlaps_fast(mine, e.shape));
    }
    for (const std::uint32_t entry : redrawn_) s.reslot(entry);
    // Entries were made in creation order: their numbers are the order of the meetings.
    // A query meets a handful as a rule: each new one is carried down to its place by swaps
    // that are selects, not branches, for the order they come in is anybody's guess. A pile
    // of hazards on one point meets them all, and takes the sort that stays quick for many.
    if (met > 16) {
        std::sort(hits, hits + met);
    } else {
        for (std::size_t k = 1; k < met; ++k) {
            for (std::size_t j = k; j > 0; --j) {
                const std::uint32_t a = hits[j - 1], b = hits[j];
                hits[j - 1] = std::min(a, b);
                hits[j] = std::max(a, b);
            }
        }
    }
    // A kind whose handler moves only itself leaves the others where the sweep holds them:
    // only it is followed afterwards.
    const bool others_stay = (self.handlers_ & meets_leaving_others) != 0;
    touched_.clear();
    touched_.push_back(&self);
    for (std::size_t k = 0; k < met; ++k) {
        if (!self.alive_) break;
        Instance* other = s.entries[hits[k]].inst;
        if (!other->alive_) continue;
        self.collision(*other);
        if (!others_stay) touched_.push_back(other);
    }
    if ((self.handlers_ & meets_in_place) == 0 && met > 0) trusted_ = false;
    for (Instance* i : touched_) follow(*i);
}

void CollisionSweep::run(const std::vector<std::unique_ptr<Instance>>& all,
                         const std::vector<std::vector<Instance*>>& by_kind) {
    if (sweeps_.size() < by_kind.size()) sweeps_.resize(by_kind.size());
    for (Sweep& s : sweeps_) s.clear();
    trusted_ = true;
    // Ids grow with creation: everything newer than this was made by a handler of the phase.
    last_old_id_ = all.empty() ? 0 : all.back()->id_;
    Shape mine;
    // By place, not by reference: handlers may create instances, which grows `all`.
    const std::size_t n = all.size();
    for (std::size_t k = 0; k < n; ++k) {
        Instance& self = *all[k];
        if (!self.alive_ || self.collide_kinds_.empty()) continue;
        // Most pickups and bombs are nowhere near the ship they look for: a box round them
        // that is sure to hold them tells so before their shapes are placed.
        double l = 0, t = 0, r = 0, b = 0;
        const bool boxed = outer_box(self, l, t, r, b);
        bool placed = false;
        if (!boxed) {
            place_shape(mine, self);
            if (mine.kind == Shape::Kind::none) continue;
            placed = true;
        }
        for (const KindId kind : self.collide_kinds_) {
            if (static_cast<std::size_t>(kind) >= sweeps_.size()) continue;
            Sweep& s = sweep_of(kind, by_kind);
            if (!placed && !s.may_reach(l, t, r, b)) {
                // Nothing to meet; its own entry still follows where it stands now.
                follow(self);
                continue;
            }
            if (!placed) {
                place_shape(mine, self);
                placed = true;
            }
            meet(self, mine, s);
            if (!self.alive_) break;
        }
    }
}

}  // namespace quorvex
