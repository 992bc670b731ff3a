#pragma once
// The instruments of the game's music and effects. Oscillators, envelopes, filters and the
// reverb come from the Synthesis ToolKit (STK); this file puts them together into voices
// with the game's neon-arcade sound: detuned saw pads, filtered bass, square leads, FM bells
// and a small drum kit made of sine sweeps and filtered noise.
#include <stk/BiQuad.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace quorvex::synth {

inline constexpr int rate = 44100;

using Mono = std::vector<float>;

enum class Inst : std::uint8_t {
    kick, snare, clap, hat, openhat, crash, tick,  // drums: the pitch is ignored
    bass, sub, pad, stab, lead, pluck, bell, riser, air,
};

// Equal temperament from MIDI note numbers (69 = A 440 Hz).
[[nodiscard]] double midi_hz(double note);

// Sets the synthesis library up for the game's rate (render_note does it too).
void prepare();

// No note rings on longer than this after its key is let go (the pad's release is the longest,
// 3.6 s): what makes the music a piece at a time relies on it to know when a note may sound.
inline constexpr double longest_ring_seconds = 4.0;

// One note of an instrument, dry and mono, its release tail included. `seconds` is how long
// the key is held; the same arguments always give the same samples.
[[nodiscard]] Mono render_note(Inst inst, int pitch, double seconds, double velocity);

// One note made a piece at a time, in order: the very samples of render_note (with the exact
// zeros its release may end in).
class NoteStream {
public:
    virtual ~NoteStream() = default;
    [[nodiscard]] virtual std::size_t frames() const = 0;
    // The next `count` samples (nothing past the end).
    virtual void next(float* out, std::size_t count) = 0;
};
// Null for an instrument that is only made whole (the drums, all short).
[[nodiscard]] std::unique_ptr<NoteStream> stream_note(Inst inst, int pitch, double seconds, double velocity);

// Deterministic white noise in -1..1 (the library's own noise draws on the C library's shared
// generator, which another thread may be using).
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(static_cast<double>(state_) / 2147483648.0 - 1.0);
    }

private:
    std::uint32_t state_;
};

// The synthesis library keeps one list of the objects that must hear of a change of sample
// rate: its envelopes, sines and filters sign on to it as they are made and off as they go,
// and the list has no lock. The game makes its music on one worker, but anything else that
// makes a sound meanwhile (an effect, a test, a tool) would tear the list apart, so every such
// object of ours is made and unmade under this one lock (what it does in between is its own).
std::mutex& library_lock();

template <class T>
class Signed {
public:
    template <class... Args>
    explicit Signed(Args&&... args) {
        const std::lock_guard lock(library_lock());
        object_.emplace(std::forward<Args>(args)...);
    }
    ~Signed() {
        const std::lock_guard lock(library_lock());
        object_.reset();
    }
    Signed(const Signed&) = delete;
    Signed& operator=(const Signed&) = delete;

    T& operator*() { return *object_; }
    T* operator->() { return &*object_; }

private:
    std::optional<T> object_;
};

// A resonant two-pole filter (the library's biquad) whose corner can move while it runs.
class Filter {
public:
    enum class Kind : std::uint8_t { low, high, band };
    explicit Filter(Kind kind) : kind_(kind) {}
    void set(double hz, double q);
    float tick(float x) { return static_cast<float>(biquad_->tick(x)); }

private:
    Kind kind_;
    Signed<stk::BiQuad> biquad_;
};

}  // namespace quorvex::synth
