#include "audio/song.h"

#include <stk/DelayL.h>
#include <stk/NRev.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>
#include <tuple>

namespace quorvex {

using synth::Inst;

Sends sends_of(Inst inst) {
    switch (inst) {
        case Inst::kick: return {0, 0.04};
        case Inst::snare: return {0.05, 0.25};
        case Inst::clap: return {0.1, 0.3};
        case Inst::hat: return {0.1, 0.08};
        case Inst::openhat: return {0.05, 0.15};
        case Inst::crash: return {0, 0.35};
        case Inst::tick: return {0.3, 0.15};
        case Inst::bass: return {0, 0.03};
        case Inst::sub: return {0, 0};
        case Inst::pad: return {0.1, 0.5};
        case Inst::stab: return {0.35, 0.3};
        case Inst::lead: return {0.3, 0.3};
        case Inst::pluck: return {0.45, 0.3};
        case Inst::bell: return {0.4, 0.45};
        case Inst::riser: return {0.1, 0.4};
        case Inst::air: return {0.2, 0.6};
    }
    return {0, 0};
}

namespace {

struct Bus {
    explicit Bus(std::size_t frames) : l(frames), r(frames) {}
    std::vector<float> l, r;
};

// Adds a note into the mix and its two sends at `start`, each side at its own gain; a
// looping piece carries what runs past its end round to the beginning.
struct Gains {
    float dry_l, dry_r, echo_l, echo_r, verb_l, verb_r;
};
void lay(Bus& dry, Bus& echo, Bus& verb, const synth::Mono& note, std::size_t start, const Gains& g, bool loop) {
    const std::size_t n = dry.l.size();
    std::size_t done = 0;
    while (done < note.size()) {
        const std::size_t at = (start + done) % n;
        if (!loop && start + done >= n) break;
        const std::size_t run = std::min(note.size() - done, n - at);
        const float* x = note.data() + done;
        float* dl = dry.l.data() + at;
        float* dr = dry.r.data() + at;
        float* el = echo.l.data() + at;
        float* er = echo.r.data() + at;
        float* vl = verb.l.data() + at;
        float* vr = verb.r.data() + at;
        for (std::size_t i = 0; i < run; ++i) {
            dl[i] += g.dry_l * x[i];
            dr[i] += g.dry_r * x[i];
            el[i] += g.echo_l * x[i];
            er[i] += g.echo_r * x[i];
            vl[i] += g.verb_l * x[i];
            vr[i] += g.verb_r * x[i];
        }
        done += run;
    }
}

// The echo and the reverb, fed by the send buses, added into the mix.
class Space {
public:
    Space(const Song& song) : left_(0, max_delay), right_(0, max_delay) {
        const double d = std::min<double>(max_delay - 1, song.echo_beats * song.seconds_per_beat() * synth::rate);
        left_.setDelay(d);
        right_.setDelay(d);
        feedback_ = song.echo_feedback;
        verb_.setT60(1.0 + 3.0 * song.room);
        verb_.setEffectMix(1.0);
    }
    // One frame: the sends in, the wet sound out.
    void tick(float echo_l, float echo_r, float verb_l, float verb_r, float& out_l, float& out_r) {
        // Ping-pong: the left echo feeds the right one and back, darker each time round.
        const double el = left_.nextOut();
        const double er = right_.nextOut();
        damp_l_ += 0.35 * (el - damp_l_);
        damp_r_ += 0.35 * (er - damp_r_);
        left_.tick(echo_l + feedback_ * damp_r_);
        right_.tick(echo_r + feedback_ * damp_l_);
        const double wet_l = 0.5 * verb_.tick(0.5 * (verb_l + verb_r) + 0.15 * (el + er));
        const double wet_r = 0.5 * verb_.lastOut(1);
        out_l = static_cast<float>(el * 0.8 + wet_l);
        out_r = static_cast<float>(er * 0.8 + wet_r);
    }

private:
    static constexpr unsigned long max_delay = 3 * synth::rate;
    stk::DelayL left_, right_;
    stk::NRev verb_;
    double feedback_ = 0.3;
    double damp_l_ = 0, damp_r_ = 0;
};

}  // namespace

SoundData render_song(const Song& song, const std::atomic<bool>& stop) {
    SoundData out;
    const double spb = song.seconds_per_beat();
    const auto frames = static_cast<std::size_t>(std::lround(song.seconds() * synth::rate));
    if (frames == 0) return out;
    Bus dry(frames), echo(frames), verb(frames);

    // The same sound is made once: a drum, or a chord tone held as long as before.
    using Key = std::tuple<Inst, int, long, int>;
    auto key_of = [spb](const Note& n) {
        const long held = std::lround(n.beats * spb * 1000);  // whole milliseconds
        // Velocity colours a note (a harder key opens the filter) in eight steps; between
        // them only the loudness follows it exactly.
        const int colour = std::clamp(static_cast<int>(std::lround(n.vel * 8)), 1, 8);
        return Key{n.inst, n.pitch, held, colour};
    };
    std::map<Key, synth::Mono> made;
    for (const Note& n : song.notes) made.try_emplace(key_of(n));
    // The distinct notes are made first, on this thread alone: the synthesis library's
    // objects share one unguarded list between them.
    synth::prepare();
    for (auto& [key, samples] : made) {
        if (stop.load(std::memory_order_relaxed)) return {};
        const auto& [inst, pitch, held, colour] = key;
        samples = synth::render_note(inst, pitch, static_cast<double>(held) / 1000.0, colour / 8.0);
    }
    for (const Note& n : song.notes) {
        if (stop.load(std::memory_order_relaxed)) return {};
        const int colour = std::get<3>(key_of(n));
        const auto it = made.find(key_of(n));
        const long start = std::lround(n.beat * spb * synth::rate);
        // Equal-power panning.
        const double angle = (std::clamp(n.pan, -1.0, 1.0) + 1) * std::numbers::pi / 4;
        const double loud = n.vel / (colour / 8.0);
        const double gl = std::cos(angle) * loud, gr = std::sin(angle) * loud;
        const Sends s = sends_of(n.inst);
        const Gains g{static_cast<float>(gl), static_cast<float>(gr),
                      static_cast<float>(gl * s.echo), static_cast<float>(gr * s.echo),
                      static_cast<float>(gl * s.reverb), static_cast<float>(gr * s.reverb)};
        lay(dry, echo, verb, it->second, static_cast<std::size_t>(std::max(0L, start)), g, song.loop);
    }

    Space space(song);
    float wl = 0, wr = 0;
    if (song.loop) {
        // Run the echo and the reverb through the piece's last seconds first, so that at the
        // start they already ring with what the end left in them.
        const std::size_t warm = std::min(frames, static_cast<std::size_t>(8 * synth::rate));
        for (std::size_t i = frames - warm; i < frames; ++i)
            space.tick(echo.l[i], echo.r[i], verb.l[i], verb.r[i], wl, wr);
    }
    for (std::size_t i = 0; i < frames; ++i) {
        if ((i & 0xffff) == 0 && stop.load(std::memory_order_relaxed)) return {};
        space.tick(echo.l[i], echo.r[i], verb.l[i], verb.r[i], wl, wr);
        dry.l[i] += wl;
        dry.r[i] += wr;
    }
    if (!song.loop) {
        // The ring-out of a piece played once ends in silence, not in a cut.
        const std::size_t fade = std::min(frames, static_cast<std::size_t>(synth::rate / 2));
        for (std::size_t k = 0; k < fade; ++k) {
            const auto g = static_cast<float>(k) / static_cast<float>(fade);
            dry.l[frames - 1 - k] *= g;
            dry.r[frames - 1 - k] *= g;
        }
    }

    float peak = 0;
    for (std::size_t i = 0; i < frames; ++i) peak = std::max({peak, std::abs(dry.l[i]), std::abs(dry.r[i])});
    const double gain = peak > 0 ? song.peak / peak : 0;
    out.samples.resize(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        out.samples[2 * i] = static_cast<std::int16_t>(std::lround(dry.l[i] * gain * 32767));
        out.samples[2 * i + 1] = static_cast<std::int16_t>(std::lround(dry.r[i] * gain * 32767));
    }
    return out;
}

}  // namespace quorvex
