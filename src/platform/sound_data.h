#pragma once
// Sound as a platform's mixer takes it: PCM, and where to ask for it by name. The program
// hands its mixer the bank; the platform itself knows no sound of the game.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace quorvex {

// 16-bit PCM, interleaved, `channels` samples per frame.
struct SoundData {
    std::vector<std::int16_t> samples;
    int rate = 44100;
    int channels = 2;

    [[nodiscard]] std::size_t frames() const {
        return samples.size() / static_cast<std::size_t>(channels > 0 ? channels : 1);
    }
    [[nodiscard]] double seconds() const {
        return rate > 0 ? static_cast<double>(frames()) / rate : 0;
    }
};

// A track kept packed, read out in order as it plays. Each reader is a playback of its own.
class TrackReader {
public:
    virtual ~TrackReader() = default;
    // The next frame to read becomes `frame`; false when the track has no such frame.
    virtual bool seek(std::size_t frame) = 0;
    // Up to `frames` frames of interleaved 16-bit stereo from where it stands, moving on;
    // fewer only at the end of the track, or of what is made of it so far.
    virtual std::size_t read(std::int16_t* out, std::size_t frames) = 0;
    // How many frames from the start can be read now: all of them, unless the track is
    // still being made.
    [[nodiscard]] virtual std::size_t made() const { return SIZE_MAX; }
};
class PackedTrack {
public:
    virtual ~PackedTrack() = default;
    [[nodiscard]] virtual std::size_t frames() const = 0;
    // How many frames from the start are made so far (a track may be heard while it is
    // made, its opening first).
    [[nodiscard]] virtual std::size_t frames_made() const { return frames(); }
    // The frames from this one on are the finished track's own; those before may sound as the
    // track first does, when nothing came before it (a loop's opening, before its end has
    // rung into it): the finished track takes over only from here.
    [[nodiscard]] virtual std::size_t same_from() const { return 0; }
    [[nodiscard]] virtual std::unique_ptr<TrackReader> open() const = 0;
};

// Where the platform gets the PCM of a name. It may be made while the game already runs
// (a track asked for early is simply not there yet); it may be asked from any thread.
class SoundBank {
public:
    virtual ~SoundBank() = default;
    // Null while it is being made, and for good for a name it has not got or could not make.
    [[nodiscard]] virtual const SoundData* track(std::string_view name) const = 0;
    [[nodiscard]] virtual const SoundData* sound(std::string_view name) const = 0;
    // How long a track runs, known before it is made; 0 for a name it has not got.
    [[nodiscard]] virtual double track_seconds(std::string_view name) const = 0;
    // A bank may keep its tracks packed instead: then `track` gives null and this the track,
    // under the same rules. While a track is made it may give the part made so far, and
    // later the finished track in its place: the same frames, kept otherwise.
    [[nodiscard]] virtual const PackedTrack* packed_track(std::string_view) const { return nullptr; }
    // The game has asked for the track: a bank still making it makes it next.
    virtual void want(std::string_view) const {}
};

}  // namespace quorvex
