#include "platform/sdl/paint_ahead.h"

#include <algorithm>
#include <cmath>

namespace quorvex {

// Along a row the distance is farthest at one of its ends, so only the row's first and
// last lit pixels can hold the farthest corner.
double reach_of(const Pixmap& pm, double origin_x, double origin_y) {
    double far = 0;
    for (int y = 0; y < pm.height; ++y) {
        const std::uint32_t* row = pm.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pm.width);
        int first = 0, last = pm.width - 1;
        while (first < pm.width && !(row[first] & 255)) ++first;
        if (first == pm.width) continue;
        while (!(row[last] & 255)) --last;
        for (const int x : {first, last})
            for (const double cx : {x - origin_x, x + 1 - origin_x})
                for (const double cy : {y - origin_y, y + 1 - origin_y}) far = std::max(far, std::hypot(cx, cy));
    }
    return far;
}

PaintAhead::PaintAhead(std::span<const SpriteInfo* const> sprites) {
    for (const SpriteInfo* s : sprites)
        if (s && s->paint && s->frames > 0 && s->width > 0 && s->height > 0 && entries_.try_emplace(s).second)
            order_.push_back(s);
    // A few painters, leaving a processor to the start-up itself; the largest image paints
    // itself on several threads anyway.
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned n = std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 3u);
    for (unsigned k = 0; k < n; ++k) painters_.emplace_back([this] { paint(); });
}

PaintAhead::~PaintAhead() {
    stop_ = true;
    for (std::thread& t : painters_) t.join();
}

void PaintAhead::paint() {
    for (std::size_t k = next_++; k < order_.size() && !stop_; k = next_++) {
        const SpriteInfo& s = *order_[k];
        Entry& e = entries_.at(&s);
        for (int f = 0; f < s.frames && !stop_; ++f) {
            Painting p;
            p.pixels.width = s.width;
            p.pixels.height = s.height;
            p.pixels.pixels.assign(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height), 0);
            s.paint(p.pixels, f);
            p.reach = reach_of(p.pixels, s.origin_x, s.origin_y);
            e.frames.push_back(std::move(p));
        }
        const std::lock_guard lock(mutex_);
        e.ready = true;
        ++finished_;
        done_.notify_all();
    }
}

bool PaintAhead::ready(const SpriteInfo& s) {
    const auto it = entries_.find(&s);
    if (it == entries_.end()) return false;
    const std::lock_guard lock(mutex_);
    return it->second.ready;
}

void PaintAhead::wait_all() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return finished_ == order_.size() || stop_; });
}

std::vector<PaintAhead::Painting> PaintAhead::take(const SpriteInfo& s) {
    const auto it = entries_.find(&s);
    if (it == entries_.end()) return {};
    std::unique_lock lock(mutex_);
    // A painter that stopped early leaves its image unfinished: the caller paints it.
    done_.wait(lock, [&] { return it->second.ready || stop_; });
    if (!it->second.ready) return {};
    std::vector<Painting> out = std::move(it->second.frames);
    it->second.frames.clear();
    if (out.size() != static_cast<std::size_t>(s.frames)) return {};
    return out;
}

}  // namespace quorvex
