#pragma once
// A finished track packed without loss (FLAC, held in memory): the very same samples in
// about half the room, unpacked a little at a time as it plays.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/sound_data.h"

namespace quorvex {

class FlacTrack final : public PackedTrack {
public:
    // Packs stereo 44.1 kHz frames handed to it in order, into memory or, given a file
    // (open for writing, seekable, left open), into that file.
    class Writer {
    public:
        explicit Writer(std::FILE* file = nullptr);
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;
        // False once packing has failed; what follows is then dropped.
        bool write(const std::int16_t* interleaved, std::size_t frames);
        // The packed track; null when packing failed or nothing was written, or it went to a file.
        std::unique_ptr<FlacTrack> finish();
        // Ends the stream; false when packing failed or nothing was written.
        bool close();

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

// A playback of a track packed in a file mapped at `bytes`: the pages it has read are let
// go behind it, so the track never gathers in memory however long it plays.
[[nodiscard]] std::unique_ptr<TrackReader> open_packed(const std::uint8_t* bytes, std::size_t size, std::size_t frames);
// True when the packed bytes hold exactly `frames` frames, every block whole, the samples
// matching the fingerprint they were packed with. Reads it all (letting the pages go again).
[[nodiscard]] bool packed_intact(const std::uint8_t* bytes, std::size_t size, std::size_t frames);

}  // namespace quorvex
