// The sound effects. Each is short and has a shape of its own, so a player tells them apart
// in the middle of a run: a tick, two blasts of different weight, a bright flourish, a fall,
// a lift and two light pickups.
#include <stk/BlitSaw.h>
#include <stk/BlitSquare.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <numbers>

#include "audio/tracks.h"

namespace quorvex {

using synth::Filter;
using synth::Mono;
using synth::Noise;
using synth::rate;

namespace {

constexpr double two_pi = 2 * std::numbers::pi;

int frames_of(double seconds) { return static_cast<int>(std::lround(seconds * rate)); }

// Ends in silence whatever the last sample was: a few milliseconds of fade.
void fade_end(Mono& m, double seconds = 0.004) {
    const int n = std::min(static_cast<int>(m.size()), frames_of(seconds));
    for (int i = 0; i < n; ++i) m[m.size() - 1 - static_cast<std::size_t>(i)] *= static_cast<float>(i) / n;
}

// Built sample by sample from the time in seconds.
Mono shaped(double seconds, const std::function<double(double)>& f) {
    Mono m(static_cast<std::size_t>(frames_of(seconds)));
    for (std::size_t i = 0; i < m.size(); ++i) m[i] = static_cast<float>(f(static_cast<double>(i) / rate));
    return m;
}

void mix_in(Mono& to, const Mono& from, double at_seconds, double gain) {
    const auto start = static_cast<std::size_t>(frames_of(at_seconds));
    if (to.size() < start + from.size()) to.resize(start + from.size());
    for (std::size_t i = 0; i < from.size(); ++i) to[start + i] += static_cast<float>(gain * from[i]);
}

// A thump whose pitch falls: the weight of a blast.
Mono thump(double seconds, double from_hz, double to_hz, double fall, double body) {
    double phase = 0;
    return shaped(seconds, [=](double t) mutable {
        phase += two_pi * (to_hz + (from_hz - to_hz) * std::exp(-t / fall)) / rate;
        return std::tanh(1.6 * std::sin(phase)) * std::exp(-t / body) * std::min(1.0, t / 0.001);
    });
}

// Noise through a low-pass that closes: the roar and debris of a blast.
Mono roar(double seconds, double from_hz, double to_hz, double close, double body, std::uint32_t seed) {
    Noise noise(seed);
    Filter f(Filter::Kind::low);
    int i = 0;
    return shaped(seconds, [&, from_hz, to_hz, close, body](double t) {
        if (i++ % 32 == 0) f.set(to_hz + (from_hz - to_hz) * std::exp(-t / close), 0.9);
        return f.tick(noise.next()) * std::exp(-t / body) * std::min(1.0, t / 0.002);
    });
}

// Sparse bright crackles over the tail.
Mono crackle(double seconds, double density, std::uint32_t seed) {
    Noise noise(seed), pick(seed * 31 + 7);
    Filter f(Filter::Kind::high);
    f.set(2500, 0.7);
    double spark = 0;
    return shaped(seconds, [&, seconds, density](double t) {
        if ((pick.next() + 1) * 0.5 < density / rate * (1 - t / seconds)) spark = 1;
        spark *= 0.997;
        return f.tick(noise.next()) * spark;
    });
}

Mono explosion() {
    Mono m = thump(0.9, 110, 38, 0.05, 0.2);
    mix_in(m, roar(0.9, 4500, 180, 0.12, 0.22, 11), 0, 0.9);
    mix_in(m, crackle(0.7, 60, 5), 0.05, 0.35);
    return m;
}

// Bigger than the plain blast in every way: a double hit, a longer roar, a sub that rolls on
// and a rising glitter, the reward for a chain.
Mono chain_explosion() {
    Mono m = thump(1.5, 130, 34, 0.07, 0.32);
    mix_in(m, thump(1.2, 90, 30, 0.05, 0.35), 0.07, 0.8);
    mix_in(m, roar(1.5, 7000, 140, 0.2, 0.4, 23), 0, 1.0);
    mix_in(m, crackle(1.3, 120, 9), 0.04, 0.45);
    Noise noise(41);
    Filter f(Filter::Kind::band);
    int i = 0;
    mix_in(m, shaped(0.6, [&](double t) {
               if (i++ % 32 == 0) f.set(1500 * std::pow(6.0, t / 0.6), 4);
               return f.tick(noise.next()) * std::sin(std::numbers::pi * t / 0.6);
           }),
           0.05, 1.2);
    return m;
}

// A tick shorter than a frame: a clean pitched blip, so thirty of them a second are a
// rattle of one note and not a hiss.
Mono score_tick() {
    return shaped(0.024, [](double t) {
        const double env = std::min(1.0, t / 0.0008) * std::exp(-t / 0.006) * std::min(1.0, (0.024 - t) / 0.003);
        return env * (std::sin(two_pi * 1760 * t) * 0.8 + std::sin(two_pi * 3520 * t) * 0.25);
    });
}

// The ship's end: a bright falling sweep over a burst and a low boom, unlike any blast.
Mono death() {
    stk::BlitSaw saw(880);
    stk::BlitSquare square(440);
    Filter f(Filter::Kind::low);
    int i = 0;
    Mono m = shaped(1.3, [&](double t) {
        if (i++ % 32 == 0) {
            const double hz = 55 + 825 * std::exp(-t / 0.28);
            saw.setFrequency(hz);
            square.setFrequency(hz * 0.5 * 1.01);
            f.set(600 + 5000 * std::exp(-t / 0.35), 2.5);
        }
        const double wobble = 0.75 + 0.25 * std::sin(two_pi * 11 * t);
        return f.tick(static_cast<float>(0.6 * saw.tick() + 0.4 * square.tick())) * wobble * std::exp(-t / 0.45);
    });
    mix_in(m, roar(0.5, 6000, 400, 0.06, 0.09, 77), 0, 0.7);
    mix_in(m, thump(1.1, 70, 32, 0.1, 0.3), 0.02, 0.7);
    return m;
}

// Back in: a quick rising glide with a shimmer on top.
Mono respawn() {
    double phase = 0;
    return shaped(0.36, [phase](double t) mutable {
        const double hz = 320 * std::pow(4.0, std::min(1.0, t / 0.28));
        phase += two_pi * hz / rate;
        const double env = std::min(1.0, t / 0.01) * std::exp(-t / 0.16);
        return env * (std::sin(phase) * 0.7 + 0.3 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase + 0.5));
    });
}

// Two quick square blips a fifth apart.
Mono pickup_multiplier() {
    stk::BlitSquare sq(1318.5);
    Filter f(Filter::Kind::low);
    f.set(6000, 0.8);
    return shaped(0.1, [&](double t) {
        if (t >= 0.045 && t < 0.045 + 1.0 / rate) sq.setFrequency(1975.5);
        const double local = t < 0.045 ? t : t - 0.045;
        const double env = std::min(1.0, local / 0.002) * std::exp(-local / 0.03);
        return f.tick(static_cast<float>(sq.tick())) * env;
    });
}

// A soft glassy chime, rounder than the multiplier's blips.
Mono pickup_pac() {
    return shaped(0.22, [](double t) {
        const double env = std::min(1.0, t / 0.003) * std::exp(-t / 0.06);
        const double m = 1.2 * std::exp(-t / 0.03) * std::sin(two_pi * 1568 * 2 * t);
        return env * (0.6 * std::sin(two_pi * 1568 * t + m) + 0.4 * std::sin(two_pi * 2349 * t));
    });
}

// A bright rising arpeggio that opens into a chord.
SoundData new_high_score() {
    Song s;
    s.bpm = 120;
    s.loop = false;
    s.peak = 0.6;
    s.echo_beats = 0.25;
    s.echo_feedback = 0.3;
    s.room = 0.5;
    const int notes[] = {72, 76, 79, 84, 88};
    for (int k = 0; k < 5; ++k) {
        s.note(synth::Inst::lead, k * 0.14, 0.12, notes[k], 0.8, (k - 2) * 0.2);
        s.note(synth::Inst::bell, k * 0.14, 0.12, notes[k] + 12, 0.5, (2 - k) * 0.2);
    }
    s.chord(synth::Inst::stab, 0.7, 0.6, {72, 76, 79, 84}, 0.8, 0.5);
    s.note(synth::Inst::bell, 0.7, 0.5, 96, 0.4);
    s.beats = 1.0;
    s.tail_seconds = 0.6;
    const std::atomic<bool> never{false};
    return render_song(s, never);
}

// Mono at a peak as a part of full scale, stereo.
SoundData finished(Mono m, double peak) {
    fade_end(m);
    float top = 0;
    for (const float x : m) top = std::max(top, std::abs(x));
    const double gain = top > 0 ? peak / top : 0;
    SoundData d;
    d.samples.resize(m.size() * 2);
    for (std::size_t i = 0; i < m.size(); ++i) {
        const auto s = static_cast<std::int16_t>(std::lround(m[i] * gain * 32767));
        d.samples[2 * i] = s;
        d.samples[2 * i + 1] = s;
    }
    return d;
}

}  // namespace

SoundData render_effect(std::string_view name) {
    if (name == "scorecount") return finished(score_tick(), 0.32);
    if (name == "explosion") return finished(explosion(), 0.72);
    if (name == "chainexplosion") return finished(chain_explosion(), 0.85);
    if (name == "newhighscore") return new_high_score();
    if (name == "death") return finished(death(), 0.8);
    if (name == "respawn") return finished(respawn(), 0.5);
    if (name == "pickupmultiplier") return finished(pickup_multiplier(), 0.38);
    if (name == "pickuppac") return finished(pickup_pac(), 0.45);
    return {};
}

}  // namespace quorvex
