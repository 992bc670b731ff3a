#include "audio/synth.h"

#include <stk/ADSR.h>
#include <stk/BlitSaw.h>
#include <stk/BlitSquare.h>
#include <stk/SineWave.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvex::synth {

namespace {

constexpr double two_pi = 2 * std::numbers::pi;

int frames_of(double seconds) { return std::max(1, static_cast<int>(std::lround(seconds * rate))); }

// The library's oscillators and envelopes read one global sample rate; every voice is made
// at the game's rate.
void use_game_rate() {
    if (stk::Stk::sampleRate() != rate) stk::Stk::setSampleRate(rate);
}

// A decaying exponential that is exactly 0 at the end, so a cut tail never clicks.
double decay(int i, int frames, double seconds_per_e) {
    const double t = static_cast<double>(i) / rate;
    const double fade = std::min(1.0, static_cast<double>(frames - i) / (0.004 * rate));
    return std::exp(-t / seconds_per_e) * std::max(0.0, fade);
}

// The corner of a filter moves every this many samples: often enough to sound smooth, rarely
// enough that the coefficients cost nothing.
constexpr int control_step = 32;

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
        phase += two_pi * hz / rate;
        const double body = std::sin(phase) * decay(i, n, 0.16);
        const double snap = click.tick(noise.next()) * std::exp(-t / 0.004);
        out[static_cast<std::size_t>(i)] = static_cast<float>(vel * (body * 0.95 + snap * 0.5));
    }
    return out;
}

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
        phase += two_pi * tone_hz * (1 + 0.5 * std::exp(-t / 0.01)) / rate;
        const double env = decay(i, n, body_seconds);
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
        env = std::max(env, t >= 0.022 ? std::exp(-(t - 0.022) / 0.07) : 0.0);
        env *= decay(i, n, 10.0);
        out[static_cast<std::size_t>(i)] = static_cast<float>(vel * 1.6 * f.tick(noise.next()) * env);
    }
    return out;
}

// The key's envelope: attack, decay to sustain, hold while the key is down, release.
struct Shape {
    double attack, decay, sustain, release;
};

class Envelope {
public:
    Envelope(const Shape& s, int held) : held_(held) {
        adsr_->setAllTimes(std::max(0.001, s.attack), std::max(0.001, s.decay), s.sustain, std::max(0.001, s.release));
        adsr_->keyOn();
    }
    double tick(int i) {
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

Mono saw_voice(const SawVoice& v, double hz, double seconds, double vel) {
    const int held = frames_of(seconds);
    const int n = held + frames_of(v.shape.release * 3 + 0.01);
    Mono out(static_cast<std::size_t>(n));
    std::vector<stk::BlitSaw> saws;
    for (int k = 0; k < v.oscillators; ++k) {
        const double spread = v.oscillators > 1 ? (2.0 * k / (v.oscillators - 1) - 1.0) : 0.0;
        saws.emplace_back(hz * std::pow(2.0, spread * v.detune_cents / 1200.0));
    }
    stk::BlitSquare square(hz / 2);
    Signed<stk::SineWave> lfo;
    lfo->setFrequency(5.3);
    Filter filter(Filter::Kind::low);
    Envelope env(v.shape, held);
    const double top = 0.45 * rate;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        if (i % control_step == 0) {
            const double c = v.cutoff_to + (v.cutoff_from - v.cutoff_to) * std::exp(-t / v.sweep);
            filter.set(std::min(top, c * (0.6 + 0.4 * vel)), v.q);
            if (v.vibrato > 0 && t > 0.18) {
                const double bend = std::pow(2.0, v.vibrato * lfo->tick() * std::min(1.0, (t - 0.18) * 3) / 12.0);
                for (int k = 0; k < v.oscillators; ++k) {
                    const double spread = v.oscillators > 1 ? (2.0 * k / (v.oscillators - 1) - 1.0) : 0.0;
                    saws[static_cast<std::size_t>(k)].setFrequency(hz * bend * std::pow(2.0, spread * v.detune_cents / 1200.0));
                }
                for (int s = 1; s < control_step; ++s) lfo->tick();
            }
        }
        double x = 0;
        for (auto& s : saws) x += s.tick();
        x /= v.oscillators;
        if (v.square_mix > 0) x += v.square_mix * square.tick();
        out[static_cast<std::size_t>(i)] = static_cast<float>(v.level * vel * filter.tick(static_cast<float>(x)) * env.tick(i));
    }
    // The envelope's release is exponential: bring the very end to zero.
    const int fade = std::min(n, frames_of(0.005));
    for (int i = 0; i < fade; ++i) out[static_cast<std::size_t>(n - 1 - i)] *= static_cast<float>(i) / fade;
    return out;
}

// Two-operator FM: a glassy strike whose brightness fades faster than its body.
Mono bell(double hz, double seconds, double vel, double ratio, double index, double body) {
    const int n = frames_of(std::max(seconds, 0.1) + body * 3);
    Mono out(static_cast<std::size_t>(n));
    Signed<stk::SineWave> modulator;
    modulator->setFrequency(hz * ratio);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double m = modulator->tick() * index * std::exp(-t / (body * 0.35));
        const double c = std::sin(two_pi * hz * t + m);
        const double attack = std::min(1.0, t / 0.002);
        out[static_cast<std::size_t>(i)] = static_cast<float>(0.5 * vel * c * attack * decay(i, n, body));
    }
    return out;
}

Mono sub(double hz, double seconds, double vel) {
    const int held = frames_of(seconds);
    const int n = held + frames_of(0.25);
    Mono out(static_cast<std::size_t>(n));
    Signed<stk::SineWave> s;
    s->setFrequency(hz);
    Envelope env({0.02, 0.2, 0.85, 0.06}, held);
    for (int i = 0; i < n; ++i) {
        const double x = s->tick();
        out[static_cast<std::size_t>(i)] = static_cast<float>(0.8 * vel * std::tanh(1.4 * x) * env.tick(i));
    }
    const int fade = std::min(n, frames_of(0.005));
    for (int i = 0; i < fade; ++i) out[static_cast<std::size_t>(n - 1 - i)] *= static_cast<float>(i) / fade;
    return out;
}

// Filtered noise whose band climbs over the note: the lift before a drop.
Mono riser(double seconds, double vel, double from_hz, double to_hz, std::uint32_t seed) {
    const int n = frames_of(seconds);
    Mono out(static_cast<std::size_t>(n));
    Noise noise(seed);
    Filter f(Filter::Kind::band);
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / n;
        if (i % control_step == 0) f.set(from_hz * std::pow(to_hz / from_hz, u), 2.5);
        const double env = u * u * std::min(1.0, (n - i) / (0.01 * rate));
        out[static_cast<std::size_t>(i)] = static_cast<float>(vel * 1.5 * f.tick(noise.next()) * env);
    }
    return out;
}

// A breath of high noise that swells and fades over the whole note.
Mono air(double hz, double seconds, double vel, std::uint32_t seed) {
    const int n = frames_of(seconds);
    Mono out(static_cast<std::size_t>(n));
    Noise noise(seed);
    Filter f(Filter::Kind::band);
    f.set(hz, 3.0);
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / n;
        const double env = std::sin(std::numbers::pi * u);
        out[static_cast<std::size_t>(i)] = static_cast<float>(vel * 0.9 * f.tick(noise.next()) * env * env);
    }
    return out;
}

}  // namespace

void prepare() { use_game_rate(); }

std::mutex& library_lock() {
    static std::mutex m;
    return m;
}

double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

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
        case Kind::band: b0 = alpha; b1 = 0; b2 = -alpha; break;
    }
    biquad_->setCoefficients(b0 / a0, b1 / a0, b2 / a0, -2 * cw / a0, (1 - alpha) / a0);
}

Mono render_note(Inst inst, int pitch, double seconds, double velocity) {
    use_game_rate();
    const double hz = midi_hz(pitch);
    const double v = velocity;
    switch (inst) {
        case Inst::kick: return kick(v);
        case Inst::snare: return noise_hit(v * 0.9, Filter::Kind::band, 2200, 0.7, 0.07, 0.25, 185, 0.45, 31);
        case Inst::clap: return clap(v);
        case Inst::hat: return noise_hit(v * 0.55, Filter::Kind::high, 8000, 0.9, 0.018, 0.07, 0, 0, 53);
        case Inst::openhat: return noise_hit(v * 0.45, Filter::Kind::high, 7000, 0.8, 0.12, 0.4, 0, 0, 71);
        case Inst::crash: return noise_hit(v * 0.5, Filter::Kind::high, 4500, 0.6, 0.8, 2.8, 0, 0, 89);
        case Inst::tick: return bell(midi_hz(96), 0.02, v * 0.6, 1.41, 2.0, 0.02);
        case Inst::bass:
            return saw_voice({2, 8, 0.5, 2400, 380, 0.09, 1.1, {0.003, 0.12, 0.75, 0.04}, 0, 0.9}, hz, seconds, v);
        case Inst::sub: return sub(hz, seconds, v);
        case Inst::pad:
            return saw_voice({2, 9, 0, 700, 1500, 1.6, 0.8, {0.9, 1.0, 0.8, 1.2}, 0, 0.6}, hz, seconds, v);
        case Inst::stab:
            return saw_voice({2, 14, 0, 4200, 900, 0.07, 1.4, {0.002, 0.18, 0.25, 0.12}, 0, 0.6}, hz, seconds, v);
        case Inst::lead:
            return saw_voice({2, 6, 0.35, 5200, 2600, 0.2, 1.6, {0.006, 0.25, 0.7, 0.14}, 0.22, 0.55}, hz, seconds, v);
        case Inst::pluck:
            return saw_voice({1, 0, 0.3, 5000, 500, 0.06, 2.0, {0.002, 0.22, 0.0, 0.1}, 0, 0.7}, hz, seconds, v);
        case Inst::bell: return bell(hz, seconds, v, 3.5, 2.2, 0.55);
        case Inst::riser: return riser(seconds, v, 300, 6000, seed_of(inst, pitch));
        case Inst::air: return air(hz, seconds, v, seed_of(inst, pitch));
    }
    return {};
}

}  // namespace quorvex::synth
