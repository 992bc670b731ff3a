#pragma once
// The game's images painted ahead, on threads of their own, from the moment the program
// starts: by the time a frame first draws one it is usually there, and a frame that comes
// too early waits only for the image it needs. Painting one image takes up to a few tens
// of milliseconds, more than a frame, so painting them when first drawn made the first
// menu frame and the first frames of a run late.
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/sprite.h"

namespace quorvex {

// The farthest corner of the painted (not clear) pixels from the origin: how far a turn
// moves the image's edge.
double reach_of(const Pixmap& pm, double origin_x, double origin_y);

class PaintAhead {
public:
    struct Painting {
        Pixmap pixels;
        double reach = 0;
    };

    // Starts painting every frame of these images, in this order.
    explicit PaintAhead(std::span<const SpriteInfo* const> sprites);
    // Stops at the image under way; what is left is never painted.
    ~PaintAhead();
    PaintAhead(const PaintAhead&) = delete;
    PaintAhead& operator=(const PaintAhead&) = delete;

    // The frames of `s`, once painted (waiting for them if need be), handed over once; an
    // image that is not in the list, or was taken before, gives nothing.
    std::vector<Painting> take(const SpriteInfo& s);

    // Whether take(s) would hand the frames of `s` over without waiting.
    [[nodiscard]] bool ready(const SpriteInfo& s);
    // Waits until every image is painted (or the painters were stopped).
    void wait_all();

private:
    struct Entry {
        std::vector<Painting> frames;
        bool ready = false;  // under mutex_; till then `frames` belongs to its painter
    };
    void paint();

    std::map<const SpriteInfo*, Entry> entries_;  // keys fixed before the painters start
    std::vector<const SpriteInfo*> order_;
    std::atomic<std::size_t> next_{0};
    std::size_t finished_ = 0;  // images done, under mutex_
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<std::thread> painters_;
};

}  // namespace quorvex
