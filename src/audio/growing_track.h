#pragma once
// A track heard while it is made: its frames, in order from its opening, are there to play
// as soon as each block is made, until the finished track (kept packed) takes its place.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound_data.h"

namespace quorvex {

class GrowingTrack final : public PackedTrack {
public:
    // The frames before `same_from` are those of the track's opening as it first sounds.
    explicit GrowingTrack(std::size_t frames, std::size_t same_from = 0);

    [[nodiscard]] std::size_t frames() const override { return frames_; }
    [[nodiscard]] std::size_t same_from() const override { return same_from_; }
    [[nodiscard]] std::size_t frames_made() const override;
    // A playback of what is made so far, which goes on into what is made later.
    [[nodiscard]] std::unique_ptr<TrackReader> open() const override;

    // The maker's: the next frames of the track, interleaved stereo.
    void add(const std::int16_t* interleaved, std::size_t frames);
    // The finished track has taken its place: the frames go as soon as no playback reads
    // them any more (a new playback reads nothing).
    void let_go();

    // Frames held per piece.
    static constexpr std::size_t piece_frames = 65536;
    struct Frames;

private:
    std::size_t frames_;
    std::size_t same_from_;
    mutable std::mutex mutex_;  // guards `made_` being let go (not the frames themselves)
    std::shared_ptr<Frames> made_;
};

}  // namespace quorvex
