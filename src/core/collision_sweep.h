#pragma once
// The collision phase of a frame: every instance that collides with some kinds meets each
// living instance of those kinds whose shape overlaps its own, in creation order, and its
// collision handler runs once per such pair.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/collision.h"
#include "core/instance.h"

namespace quorvex {

// Broad phase: the instances of each kind that someone collides with, sorted by the left
// edge of their bounding box; a query walks only the slice that can reach it. The slice is
// read from a compact copy of the boxes, so that rejecting a far neighbour touches neither
// the instance nor its shape; the boxes are kept true as handlers move what they touch.
// Kept between frames to spare the heap.
class CollisionSweep {
public:
    // Runs the phase over `all` (every instance, in creation order) with `by_kind` (the
    // instances of each kind, in creation order). Handlers may create and remove instances,
    // and move, turn, rescale or remove themselves and the instance they met; later queries
    // find both where they are now. An instance created during the phase takes part in the
    // phases after it, not in this one: it neither looks nor is met, whatever the order in
    // which the kinds were first asked for.
    void run(const std::vector<std::unique_ptr<Instance>>& all,
             const std::vector<std::vector<Instance*>>& by_kind);

private:
    // What a collision shape depends on. A crowd of hazards asks for each other's shapes
    // many times a frame, and most of them have not moved since the last time.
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
    struct Entry {
        Instance* inst;
        Placement at;  // where `shape` was worked out
        Shape shape;
    };
    // One kind's instances as this frame's queries see them. The boxes are kept by left
    // edge, one array per side, so that a query's pass over its slice is a few loads and
    // compares per neighbour with no branch to guess wrong.
    struct Sweep {
        std::vector<Entry> entries;  // in creation order
        std::size_t used = 0;        // entries of this frame; the rest keep their room
        std::vector<double> left, right, top, bottom;
        std::vector<const Instance*> slot_inst;
        std::vector<std::uint32_t> slot_entry;
        std::vector<std::uint32_t> slot_of;  // entry -> its place in the slots
        std::vector<const Instance*> last_order;   // the slots' instances in the last frame
        std::vector<std::uint32_t> last_slot_of;   // the last frame's entry -> its place
        // Every box the sweep has held this frame lies within these (they only ever grow).
        double reach_left = 0, reach_right = 0, reach_top = 0, reach_bottom = 0;
        double widest = 0;
        bool built = false;

        void clear();
        [[nodiscard]] std::size_t size() const { return left.size(); }
        void set_slot(std::size_t p, std::uint32_t entry);
        void swap_slots(std::size_t p, std::size_t q);
        // Brings an entry's shape to where its instance stands now; false if it already was.
        static bool bring_up_to_date(Entry& e) {
            const Placement now = Placement::of(*e.inst);
            if (now == e.at) return false;
            redraw(e, now);
            return true;
        }
        static void redraw(Entry& e, const Placement& now);
        // Puts an entry's new box into its slot and the slot back in order.
        void reslot(std::uint32_t entry);
        // Whether a box could touch any box of the sweep.
        [[nodiscard]] bool may_reach(double l, double t, double r, double b) const {
            return size() > 0 && !(l > reach_right) && !(r < reach_left) && !(t > reach_bottom) &&
                   !(b < reach_top);
        }
    };

    // The sweep of `kind`, built at its first query of the phase from the instances that
    // were alive when the phase began.
    Sweep& sweep_of(KindId kind, const std::vector<std::vector<Instance*>>& by_kind);
    // After a handler: keeps `i`'s entry (if it has one) true to where `i` is now.
    void follow(Instance& i) {
        const auto kind = static_cast<std::size_t>(i.kind_);
        if (kind >= sweeps_.size() || !sweeps_[kind].built) return;
        Sweep& s = sweeps_[kind];
        const std::uint32_t entry = i.collision_entry_;
        if (entry >= s.used || s.entries[entry].inst != &i) return;
        Entry& e = s.entries[entry];
        if (!i.alive_) {
            e.shape.kind = Shape::Kind::none;
            s.reslot(entry);
        } else if (Sweep::bring_up_to_date(e)) {
            s.reslot(entry);
        }
    }
    // Runs `self`'s collision handler on everything of `kind` that it overlaps.
    void meet(Instance& self, const Shape& mine, Sweep& s);

    std::vector<Sweep> sweeps_;
    // Every collision handler of the phase so far has kept its kind's promise to move only
    // itself and what it met, which the sweep follows: every shape it holds is true.
    bool trusted_ = true;
    std::uint64_t last_old_id_ = 0;      // the newest instance that was alive as the phase began
    std::vector<std::uint32_t> near_;     // entries of the sweep being asked whose boxes reach
    std::vector<std::uint32_t> hits_;     // ... and whose shapes overlap
    std::vector<std::uint32_t> redrawn_;  // entries whose shape a query had to bring up to date
    std::vector<Instance*> touched_;      // the parties of the handlers just run
    std::vector<std::pair<double, std::uint32_t>> order_;  // left edges to sort a new sweep by
    std::vector<std::uint32_t> by_last_;    // the last frame's slot -> the entry now made for it
    std::vector<std::uint32_t> newcomers_;  // entries that were in no slot in the last frame
    static constexpr std::uint32_t no_entry = 0xffffffffu;
};

}  // namespace quorvex
