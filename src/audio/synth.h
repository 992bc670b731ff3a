#pragma once
// The instruments of the game's music and effects. Oscillators, envelopes, filters and the
// reverb come from the Synthesis ToolKit (STK); this file puts them together into voices
// with the game's neon-arcade sound: detuned saw pads, filtered bass, square leads, FM bells
// and a small drum kit made of sine sweeps and filtered noise.
#include <stk/BiQuad.h>

#include <cstdint>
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

// Sets the synthesis library up for the game's rate (render_note does it too). Notes are
// made on one thread at a time: the library's objects share an unguarded list.
void prepare();

// One note of an instrument, dry and mono, its release tail included. `seconds` is how long
// the key is held; the same arguments always give the same samples.
[[nodiscard]] Mono render_note(Inst inst, int pitch, double seconds, double velocity);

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

// A resonant two-pole filter (the library's biquad) whose corner can move while it runs.
class Filter {
public:
    enum class Kind : std::uint8_t { low, high, band };
    explicit Filter(Kind kind) : kind_(kind) {}
    void set(double hz, double q);
    float tick(float x) { return static_cast<float>(biquad_.tick(x)); }

private:
    Kind kind_;
    stk::BiQuad biquad_;
};

}  // namespace quorvex::synth
