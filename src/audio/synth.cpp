/*
 * Turns one note into mono float samples, either whole or a piece at a time. `render_note` asks
 * `stream_note` first and drains the stream it gets in one call; only instruments without a stream
 * fall through to the drum functions, which fill a whole buffer in one loop. The streams share a
 * base that keeps the position and asks for one sample after another, so oscillators, filters and
 * envelopes carry their state from piece to piece. The global sample rate is set before a voice is
 * built, because library objects work out their steps from it. Noise seeds are constants or come
 * from instrument and pitch, which keeps a note repeatable.
 */
#include "audio/synth.h"

#include <stk/ADSR.h>
#include <stk/BlitSaw.h>
#include <stk/BlitSquare.h>
#include <stk/SineWave.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace quorvex::synth {

namespace {

constexpr double two_pi = 2 * std::numbers::pi;

// At least one frame, so a zero or negative length still gives a buffer and a nonzero divisor.
int frames_of(double seconds) { return std::max(1, static_cast<int>(std::lround(seconds * rate))); }

// The library's oscillators and envelopes read one global sample rate; every voice is made
// at the game's rate.
void use_game_rate() {
    // Setting the rate makes the library notify its signed-on objects, so it is skipped when
    // nothing changes.
    if (stk::Stk::sampleRate() != rate) stk::Stk::setSampleRate(rate);
}

// A decaying exponential that is exactly 0 at the end, so a cut tail never clicks.
double decay(int i, int frames, double seconds_per_e) {
    const double t = static_cast<double>(i) / rate;
    // The fade covers the last 4 ms, about 176 samples; before that the ratio is above 1 and is
    // capped. `frames` must be the note's full length, or the fade lands in the wrong place.
    const double fade = std::min(1.0, static_cast<double>(frames - i) / (0.004 * rate));
    return std::exp(-t / seconds_per_e) * std::max(0.0, fade);
}

// The corner of a filter moves every this many samples: often enough to sound smooth, rarely
// enough that the coefficients cost nothing.
constexpr int control_step = 32;

// The same instrument and pitch get the same noise. Overflow simply wraps, as the arithmetic is
// unsigned.
std::uint32_t seed_of(Inst inst, int pitch) {
    return 0x1234567u * (static_cast<std::uint32_t>(inst) + 1) + static_cast<std::uint32_t>(pitch) * 7919u;
}

Mono kick(double vel) {
    const int n = frames_of(0.42);
    Mono out(static_cast<std::size_t>(n));
    double phase = 0;
    Noise noise(7);
    Filter click(Filter::Kind::low);
    click.set(3000, 0.7);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double hz = 44 + 110 * std::exp(-t / 0.035);
        // Phase is summed step by step because the pitch falls as it runs, from 154 Hz at the
        // strike to about 84 Hz after 35 ms, towards 44 Hz. Multiplying the current pitch by the
        // time would bend the sweep wrongly.
        phase += two_pi * hz / rate;
        const double body = std::sin(phase) * decay(i, n, 0.16);
        const double snap = click.tick(noise.next()) * std::exp(-t / 0.004);
        out[static_cast<std::size_t>(i)] = static_cast<float>(vel * (body * 0.95 + snap * 0.5));
    }
    return out;
}

// `body_seconds` is the time in which the noise falls to 1/e, `length` the whole buffer. A
// `tone_level` of 0 leaves pure noise, as for the hats and the crash.
Mono noise_hit(double vel, Filter::Kind kind, double hz, double q, double body_seconds, double length,
               double tone_hz, double tone_level, std::uint32_t seed) {
    const int n = frames_of(length);
    Mono out(static_cast<std::size_t>(n));
    Noise noise(seed);
    Filter f(kind);
    f.set(hz, q);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The tone starts half as high again and drops within some 10 ms: the snare's 185 Hz
        // begins at 277.5 Hz.
        phase += two_pi * tone_hz * (1 + 0.5 * std::exp(-t / 0.01)) / rate;
        const double env = decay(i, n, body_seconds);
        // The tone has its own 50 ms decay and does not pass through `env`, so it gets no end
        // fade: `length` must be long enough for it to die away. At the snare's 0.25 s it is down
        // to e^-5, under 1%.
        const double tone = tone_level * std::sin(phase) * std::exp(-t / 0.05);
        out[static_cast<std::size_t>(i)] = static_cast<float>(vel * (f.tick(noise.next()) * env + tone));
    }
    return out;
}

Mono clap(double vel) {
    const int n = frames_of(0.3);
    Mono out(static_cast<std::size_t>(n));
    Noise noise(99);
    Filter f(Filter::Kind::band);
    f.set(1300, 1.2);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Three quick slaps, then the room.
        double env = std::exp(-std::fmod(t, 0.011) / 0.003) * (t < 0.033 ? 1.0 : 0.0);
        // The room begins with the third slap at 22 ms; taking the larger of the two lets it take
        // over as that slap dies, without a jump in level.
        env = std::max(env, t >= 0.022 ? std::exp(-(t - 0.022) / 0.07) : 0.0);
        // With a 10 s constant this barely decays over 0.3 s (to about 0.97); it is here for the
        // fade at the end.
        env *= decay(i, n, 10.0);
        out[static_cast<std::size_t>(i)] = static_cast<float>(vel * 1.6 * f.tick(noise.next()) * env);
    }
    return out;
}

// The key's envelope: attack, decay to sustain, hold while the key is down, release.
struct Shape {
    // Times in seconds, but `sustain` is a level from 0 to 1.
    double attack, decay, sustain, release;
};

class Envelope {
public:
    Envelope(const Shape& s, int held) : held_(held) {
        // The floor of 1 ms keeps a zero time out of the library's rate divisions.
        adsr_->setAllTimes(std::max(0.001, s.attack), std::max(0.001, s.decay), s.sustain, std::max(0.001, s.release));
        adsr_->keyOn();
    }
    double tick(int i) {
        // Tested for equality, so the caller must pass every index in turn: skipping `held_` would
        // leave the key down for good.
        if (i == held_) adsr_->keyOff();
        return adsr_->tick();
    }

private:
    Signed<stk::ADSR> adsr_;
    int held_;
};

// Detuned band-limited saws through a low-pass that opens with the key and settles.
struct SawVoice {
    int oscillators;
    // Distance of the outermost saws from the note, to each side: 8 with two saws puts them 16
    // cents apart.
    double detune_cents;
    double square_mix;   // part of a square an octave below
    double cutoff_from;  // Hz at the key press
    double cutoff_to;    // Hz it settles to
    double sweep;        // seconds to settle
    double q;
    Shape shape;
    double vibrato;  // semitones, starting after a moment
    double level;
};

// The voices that may be held for seconds are made a piece at a time: each keeps between two
// pieces what its loop would carry from one sample to the next.
class Streamed : public NoteStream {
public:
    [[nodiscard]] std::size_t frames() const final { return static_cast<std::size_t>(n_); }
    // The position outlives the call, so the sizes of the pieces do not affect the samples. Past
    // the end `out` is left as it was, not filled with zeros.
    void next(float* out, std::size_t count) final {
        for (std::size_t k = 0; k < count && i_ < n_; ++k, ++i_) {
            float x = sample(i_);
            // The envelope's release is exponential: bring the very end to zero.
            if (const int left = n_ - 1 - i_; left < fade_) x *= static_cast<float>(left) / fade_;
            out[k] = x;
        }
    }

protected:
    // The fade lasts 5 ms, or the whole note if that is shorter, and its last sample is multiplied
    // by exactly 0. Without a fade `fade_` is 0, which `left` is never below, so the division by
    // it is not reached.
    Streamed(int n, bool fade_out) : n_(n), fade_(fade_out ? std::min(n, frames_of(0.005)) : 0) {}
    // Called once for each index, rising from 0; implementations advance their oscillators and
    // filters on each call and cannot go back.
    virtual float sample(int i) = 0;

private:
    int n_;
    int fade_;
    int i_ = 0;
};

// Detuned band-limited saws through a low-pass that opens with the key and settles.
class SawStream final : public Streamed {
public:
    // The tail is three release times plus 10 ms: 3.61 s for the pad's 1.2 s release. A longer
    // release must still fit within `longest_ring_seconds`.
    SawStream(const SawVoice& v, double hz, double seconds, double vel)
        : Streamed(frames_of(seconds) + frames_of(v.shape.release * 3 + 0.01), true),
          v_(v), hz_(hz), vel_(vel), square_(hz / 2), env_(v.shape, frames_of(seconds)) {
        for (int k = 0; k < v.oscillators; ++k) {
            // Spreads the saws evenly from -1 to 1; a single saw stays at 0, which also avoids
            // dividing by zero.
            const double spread = v.oscillators > 1 ? (2.0 * k / (v.oscillators - 1) - 1.0) : 0.0;
            saws_.emplace_back(hz * std::pow(2.0, spread * v.detune_cents / 1200.0));
        }
        lfo_->setFrequency(5.3);
    }

private:
    float sample(int i) override {
        const SawVoice& v = v_;
        const double t = static_cast<double>(i) / rate;
        // True at index 0 as well, so the filter has its coefficients before the first sample goes
        // through it.
        if (i % control_step == 0) {
            // For the bass, 2400 Hz falls to about 1120 Hz after 0.09 s on its way to 380 Hz.
            // Softer notes are also duller: at velocity 0.5 the corner is multiplied by 0.8.
            const double c = v.cutoff_to + (v.cutoff_from - v.cutoff_to) * std::exp(-t / v.sweep);
            filter_.set(std::min(top, c * (0.6 + 0.4 * vel_)), v.q);
            if (v.vibrato > 0 && t > 0.18) {
                // Vibrato sets in after 0.18 s and grows to full depth over a third of a second.
                // Each bend is taken from the note's own pitch, so no error builds up.
                const double bend = std::pow(2.0, v.vibrato * lfo_->tick() * std::min(1.0, (t - 0.18) * 3) / 12.0);
                for (int k = 0; k < v.oscillators; ++k) {
                    const double spread = v.oscillators > 1 ? (2.0 * k / (v.oscillators - 1) - 1.0) : 0.0;
                    saws_[static_cast<std::size_t>(k)].setFrequency(hz_ * bend * std::pow(2.0, spread * v.detune_cents / 1200.0));
                }
                // One tick was used above; the other 31 bring the oscillator level with the 32
                // samples of the step. Without them the 5.3 Hz wobble would run 32 times too
                // slowly.
                for (int s = 1; s < control_step; ++s) lfo_->tick();
            }
        }
        double x = 0;
        for (auto& s : saws_) x += s.tick();
        // Averaged, so the number of saws does not set the loudness; the square is added on top
        // afterwards.
        x /= v.oscillators;
        if (v.square_mix > 0) x += v.square_mix * square_.tick();
        return static_cast<float>(v.level * vel_ * filter_.tick(static_cast<float>(x)) * env_.tick(i));
    }

    static constexpr double top = 0.45 * rate;
    // A copy, because `stream_note` passes a temporary that is gone before the first sample is
    // made.
    SawVoice v_;
    double hz_, vel_;
    std::vector<stk::BlitSaw> saws_;
    stk::BlitSquare square_;
    Signed<stk::SineWave> lfo_;
    Filter filter_{Filter::Kind::low};
    Envelope env_;
};

// Two-operator FM: a glassy strike whose brightness fades faster than its body.
class BellStream final : public Streamed {
public:
    // Rings for three body constants after the key, which counts as held for at least 0.1 s. The
    // base adds no fade since `decay` ends the note itself; `n_` must therefore equal the length
    // given to the base.
    BellStream(double hz, double seconds, double vel, double ratio, double index, double body)
        : Streamed(frames_of(std::max(seconds, 0.1) + body * 3), false), hz_(hz), vel_(vel), index_(index),
          body_(body), n_(frames_of(std::max(seconds, 0.1) + body * 3)) {
        modulator_->setFrequency(hz * ratio);
    }

private:
    float sample(int i) override {
        const double t = static_cast<double>(i) / rate;
        // The modulation dies in 0.35 of the body's time, about 0.19 s for the bell, leaving a
        // nearly plain sine.
        const double m = modulator_->tick() * index_ * std::exp(-t / (body_ * 0.35));
        const double c = std::sin(two_pi * hz_ * t + m);
        const double attack = std::min(1.0, t / 0.002);
        return static_cast<float>(0.5 * vel_ * c * attack * decay(i, n_, body_));
    }

    double hz_, vel_, index_, body_;
    int n_;
    Signed<stk::SineWave> modulator_;
};

class SubStream final : public Streamed {
public:
    SubStream(double hz, double seconds, double vel)
        : Streamed(frames_of(seconds) + frames_of(0.25), true), vel_(vel), env_({0.02, 0.2, 0.85, 0.06}, frames_of(seconds)) {
        sine_->setFrequency(hz);
    }

private:
    float sample(int i) override {
        const double x = sine_->tick();
        // `tanh` flattens the peaks and adds odd harmonics. The envelope comes after it, so the
        // timbre stays the same as the note fades.
        return static_cast<float>(0.8 * vel_ * std::tanh(1.4 * x) * env_.tick(i));
    }

    double vel_;
    Signed<stk::SineWave> sine_;
    Envelope env_;
};

// Filtered noise whose band climbs over the note: the lift before a drop.
class RiserStream final : public Streamed {
public:
    RiserStream(double seconds, double vel, double from_hz, double to_hz, std::uint32_t seed)
        : Streamed(frames_of(seconds), false), n_(frames_of(seconds)), vel_(vel), from_hz_(from_hz), to_hz_(to_hz),
          noise_(seed) {}

private:
    float sample(int i) override {
        const double u = static_cast<double>(i) / n_;
        // Climbs by equal ratios, not equal steps: from 300 to 6000 Hz the middle of the note is
        // at about 1342 Hz. Both ends must be above zero.
        if (i % control_step == 0) f_.set(from_hz_ * std::pow(to_hz_ / from_hz_, u), 2.5);
        // Swells with the square of the time, then closes within the last 10 ms, as the note has
        // no release tail.
        const double env = u * u * std::min(1.0, (n_ - i) / (0.01 * rate));
        return static_cast<float>(vel_ * 1.5 * f_.tick(noise_.next()) * env);
    }

    int n_;
    double vel_, from_hz_, to_hz_;
    Noise noise_;
    Filter f_{Filter::Kind::band};
};

// A breath of high noise that swells and fades over the whole note.
class AirStream final : public Streamed {
public:
    AirStream(double hz, double seconds, double vel, std::uint32_t seed)
        : Streamed(frames_of(seconds), false), n_(frames_of(seconds)), vel_(vel), noise_(seed) {
        f_.set(hz, 3.0);
    }

private:
    float sample(int i) override {
        const double u = static_cast<double>(i) / n_;
        // Squared below, this rises from zero to full at the middle and back, so no separate fade
        // is needed.
        const double env = std::sin(std::numbers::pi * u);
        return static_cast<float>(vel_ * 0.9 * f_.tick(noise_.next()) * env * env);
    }

    int n_;
    double vel_;
    Noise noise_;
    Filter f_{Filter::Kind::band};
};

// Expects a fresh stream: one already partly read would leave the end of the buffer at zero.
Mono whole(NoteStream& s) {
    Mono out(s.frames());
    s.next(out.data(), out.size());
    return out;
}

}  // namespace

void prepare() { use_game_rate(); }

// Made on first use, so even an object built during static initialisation finds the lock ready.
std::mutex& library_lock() {
    static std::mutex m;
    return m;
}

double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// The corner is held between 10 Hz and 19845 Hz, below half the sample rate where the formulas
// break down. `q` must be above zero.
void Filter::set(double hz, double q) {
    // The audio-EQ cookbook's biquads.
    const double w = two_pi * std::clamp(hz, 10.0, 0.45 * rate) / rate;
    const double cw = std::cos(w);
    const double alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    double b0 = 0, b1 = 0, b2 = 0;
    switch (kind_) {
        case Kind::low: b0 = (1 - cw) / 2; b1 = 1 - cw; b2 = (1 - cw) / 2; break;
        case Kind::high: b0 = (1 + cw) / 2; b1 = -(1 + cw); b2 = (1 + cw) / 2; break;
        // This form peaks at gain 1 whatever `q` is, so a higher `q` lets less noise through and
        // sounds quieter.
        case Kind::band: b0 = alpha; b1 = 0; b2 = -alpha; break;
    }
    // Divided by `a0` because the library's biquad takes it as 1. The filter's past samples are
    // kept, which lets the corner move mid-note.
    biquad_->setCoefficients(b0 / a0, b1 / a0, b2 / a0, -2 * cw / a0, (1 - alpha) / a0);
}

std::unique_ptr<NoteStream> stream_note(Inst inst, int pitch, double seconds, double velocity) {
    use_game_rate();
    const double hz = midi_hz(pitch);
    const double v = velocity;
    switch (inst) {
        // Pitch and held time are ignored: note 96, 0.16 s long in all.
        case Inst::tick: return std::make_unique<BellStream>(midi_hz(96), 0.02, v * 0.6, 1.41, 2.0, 0.02);
        case Inst::bass:
            return std::make_unique<SawStream>(SawVoice{2, 8, 0.5, 2400, 380, 0.09, 1.1, {0.003, 0.12, 0.75, 0.04}, 0, 0.9},
                                               hz, seconds, v);
        case Inst::sub: return std::make_unique<SubStream>(hz, seconds, v);
        case Inst::pad:
            return std::make_unique<SawStream>(SawVoice{2, 9, 0, 700, 1500, 1.6, 0.8, {0.9, 1.0, 0.8, 1.2}, 0, 0.6},
                                               hz, seconds, v);
        case Inst::stab:
            return std::make_unique<SawStream>(SawVoice{2, 14, 0, 4200, 900, 0.07, 1.4, {0.002, 0.18, 0.25, 0.12}, 0, 0.6},
                                               hz, seconds, v);
        case Inst::lead:
            return std::make_unique<SawStream>(
                SawVoice{2, 6, 0.35, 5200, 2600, 0.2, 1.6, {0.006, 0.25, 0.7, 0.14}, 0.22, 0.55}, hz, seconds, v);
        case Inst::pluck:
            // Sustain is 0, so a pluck dies away even while its key is held.
            return std::make_unique<SawStream>(SawVoice{1, 0, 0.3, 5000, 500, 0.06, 2.0, {0.002, 0.22, 0.0, 0.1}, 0, 0.7},
                                               hz, seconds, v);
        case Inst::bell: return std::make_unique<BellStream>(hz, seconds, v, 3.5, 2.2, 0.55);
        // The pitch only picks the noise here; the sweep is the same for every note.
        case Inst::riser: return std::make_unique<RiserStream>(seconds, v, 300, 6000, seed_of(inst, pitch));
        case Inst::air: return std::make_unique<AirStream>(hz, seconds, v, seed_of(inst, pitch));
        default: return nullptr;
    }
}

Mono render_note(Inst inst, int pitch, double seconds, double velocity) {
    use_game_rate();
    const double v = velocity;
    // Going through the stream keeps whole and piecewise notes identical, with one implementation
    // for both.
    if (auto stream = stream_note(inst, pitch, seconds, velocity)) return whole(*stream);
    switch (inst) {
        case Inst::kick: return kick(v);
        case Inst::snare: return noise_hit(v * 0.9, Filter::Kind::band, 2200, 0.7, 0.07, 0.25, 185, 0.45, 31);
        case Inst::clap: return clap(v);
        case Inst::hat: return noise_hit(v * 0.55, Filter::Kind::high, 8000, 0.9, 0.018, 0.07, 0, 0, 53);
        case Inst::openhat: return noise_hit(v * 0.45, Filter::Kind::high, 7000, 0.8, 0.12, 0.4, 0, 0, 71);
        case Inst::crash: return noise_hit(v * 0.5, Filter::Kind::high, 4500, 0.6, 0.8, 2.8, 0, 0, 89);
        default: return {};
    }
}

}  // namespace quorvex::synth
