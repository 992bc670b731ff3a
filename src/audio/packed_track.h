#pragma once
// A finished track packed without loss (FLAC, held in memory): the very same samples in
// about half the room, unpacked a little at a time as it plays.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound_data.h"

namespace quorvex {

class FlacTrack final : public PackedTrack {
public:
    // Packs stereo 44.1 kHz frames handed to it in order.
    class Writer {
    public:
        Writer();
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;
        // False once packing has failed; what follows is then dropped.
        bool write(const std::int16_t* interleaved, std::size_t frames);
        // The packed track; null when packing failed or nothing was written.
        std::unique_ptr<FlacTrack> finish();

    private:
        struct Impl;
        std::unique_ptr<Impl> impl_;
    };

    [[nodiscard]] std::size_t frames() const override { return frames_; }
    [[nodiscard]] std::unique_ptr<TrackReader> open() const override;
    [[nodiscard]] std::size_t packed_bytes() const { return bytes_.size(); }

private:
    FlacTrack(std::vector<std::uint8_t> bytes, std::size_t frames) : bytes_(std::move(bytes)), frames_(frames) {}
    std::vector<std::uint8_t> bytes_;
    std::size_t frames_;
};

}  // namespace quorvex
