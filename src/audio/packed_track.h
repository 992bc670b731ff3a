#pragma once
// A finished track packed without loss (FLAC, held in memory): the very same samples in
// about half the room, unpacked a little at a time as it plays.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/cache_files.h"
#include "platform/sound_data.h"

namespace quorvex {

class FlacTrack final : public PackedTrack {
public:
    // Packs stereo 44.1 kHz frames handed to it in order, into memory or, given a new
    // file (left unkept), into that file.
    class Writer {
    public:
        explicit Writer(NewCacheFile* file = nullptr);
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

// A playback of a track packed in a kept file: what it has read is let go behind it, so the
// track never gathers in memory however long it plays.
[[nodiscard]] std::unique_ptr<TrackReader> open_packed(const CachedBytes& bytes, std::size_t frames);
// True when the kept bytes hold exactly `frames` frames and nothing after them, every block
// whole, the samples matching the fingerprint they were packed with. Reads it all (letting
// it go again); false as soon as `stop` comes.
[[nodiscard]] bool packed_intact(const CachedBytes& bytes, std::size_t frames, const std::atomic<bool>& stop);

}  // namespace quorvex
