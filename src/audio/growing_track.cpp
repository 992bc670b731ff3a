/*
 * Hands stereo frames from one maker to any number of playbacks without locking the samples. add()
 * fills fixed-size pieces and then raises `made`; readers from open() load `made` first and copy
 * only what lies below it. The mutex covers just the shared pointer, so let_go() can drop it while
 * open readers and a running add() keep the pieces alive through their own copies.
 */
#include "audio/growing_track.h"

#include <algorithm>

namespace quorvex {

// The frames made so far, in pieces that never move once made: a playback reads the pieces
// before `made` while the maker fills the next.
struct GrowingTrack::Frames {
    // Rounds up, so 65537 frames get two pieces. The vector has its full length from the start, as
    // growing it would move the pointers under a reader.
    explicit Frames(std::size_t frames) : pieces((frames + piece_frames - 1) / piece_frames) {}
    std::vector<std::unique_ptr<std::int16_t[]>> pieces;
    std::atomic<std::size_t> made{0};
};

namespace {

class GrowingReader final : public TrackReader {
public:
    GrowingReader(std::shared_ptr<const GrowingTrack::Frames> frames, std::size_t total)
        : frames_(std::move(frames)), total_(total) {}

    // A frame not made yet is accepted if it lies within the whole track; read() returns 0 until
    // the making passes it.
    bool seek(std::size_t frame) override {
        if (frame >= total_) return false;
        at_ = frame;
        return true;
    }
    std::size_t read(std::int16_t* out, std::size_t frames) override {
        const std::size_t ready = made();
        std::size_t done = 0;
        while (done < frames && at_ < ready) {
            const std::size_t piece = at_ / GrowingTrack::piece_frames;
            const std::size_t in = at_ % GrowingTrack::piece_frames;
            // At frame 65000 a copy takes at most 536 frames, up to the piece's end.
            const std::size_t n = std::min({frames - done, ready - at_, GrowingTrack::piece_frames - in});
            std::copy_n(frames_->pieces[piece].get() + 2 * in, 2 * n, out + 2 * done);
            done += n;
            at_ += n;
        }
        return done;
    }
    [[nodiscard]] std::size_t made() const override {
        return frames_ ? frames_->made.load(std::memory_order_acquire) : 0;
    }

private:
    std::shared_ptr<const GrowingTrack::Frames> frames_;
    std::size_t total_;
    std::size_t at_ = 0;
};

}  // namespace

GrowingTrack::GrowingTrack(std::size_t frames, std::size_t same_from)
    : frames_(frames), same_from_(same_from), made_(std::make_shared<Frames>(frames)) {}

std::size_t GrowingTrack::frames_made() const {
    const std::lock_guard lock(mutex_);
    return made_ ? made_->made.load(std::memory_order_acquire) : 0;
}

std::unique_ptr<TrackReader> GrowingTrack::open() const {
    const std::lock_guard lock(mutex_);
    return std::make_unique<GrowingReader>(made_, frames_);
}

void GrowingTrack::add(const std::int16_t* interleaved, std::size_t frames) {
    std::shared_ptr<Frames> f;
    {
        const std::lock_guard lock(mutex_);
        f = made_;
    }
    if (!f) return;
    // Relaxed is enough because only add() stores `made`, which requires a single maker at a time.
    std::size_t at = f->made.load(std::memory_order_relaxed);
    // Frames beyond the length given at construction are dropped, which keeps `piece` inside the
    // vector.
    frames = std::min(frames, frames_ - at);
    for (std::size_t done = 0; done < frames;) {
        const std::size_t piece = at / piece_frames;
        const std::size_t in = at % piece_frames;
        auto& p = f->pieces[piece];
        if (!p) p = std::make_unique<std::int16_t[]>(2 * piece_frames);
        const std::size_t n = std::min(frames - done, piece_frames - in);
        std::copy_n(interleaved + 2 * done, 2 * n, p.get() + 2 * in);
        done += n;
        at += n;
    }
    // Published only once written: a playback never reads a frame before it is there.
    f->made.store(at, std::memory_order_release);
}

void GrowingTrack::let_go() {
    const std::lock_guard lock(mutex_);
    made_.reset();
}

}  // namespace quorvex
