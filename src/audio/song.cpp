#include "audio/song.h"

#include <stk/DelayL.h>
#include <stk/NRev.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <functional>
#include <memory>
#include <cmath>
#include <map>
#include <optional>
#include <queue>
#include <numbers>
#include <utility>
#include <tuple>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

// A note laid into the piece: where its first sample falls and its gains into the mix and
// the two sends.
struct Gains {
    float dry_l, dry_r, echo_l, echo_r, verb_l, verb_r;
};
// A held note laid once, made a piece at a time as the mixing reaches it, never whole. It
// is laid with the exact zeros its release may end in (a note made whole drops them): adding
// a zero leaves a bus as it was, as a bus that starts at +0 never turns -0, so the mix comes
// out the same to the bit.
class Placed {
public:
    Placed(synth::Inst inst, int pitch, double seconds, double velocity, std::size_t frames)
        : inst_(inst), pitch_(pitch), seconds_(seconds), velocity_(velocity), frames_(static_cast<long long>(frames)) {}
    [[nodiscard]] long long frames() const { return frames_; }
    // Samples [from, from + count) of the note; asked for in order, or from the start again.
    const float* take(long long from, std::size_t count) {
        if (!stream_ || from < at_) {
            stream_ = synth::stream_note(inst_, pitch_, seconds_, velocity_);
            at_ = 0;
        }
        piece_.resize(std::max(count, std::size_t{1024}));
        while (at_ < from) {
            const auto skip = std::min(piece_.size(), static_cast<std::size_t>(from - at_));
            stream_->next(piece_.data(), skip);
            at_ += static_cast<long long>(skip);
        }
        stream_->next(piece_.data(), count);
        at_ += static_cast<long long>(count);
        return piece_.data();
    }
    // Once it has been mixed to its end, or the mixing starts over.
    void let_go(bool unless_sounding) {
        if (unless_sounding && at_ < frames_) return;
        stream_.reset();
        synth::Mono().swap(piece_);
        at_ = 0;
    }

private:
    synth::Inst inst_;
    int pitch_;
    double seconds_, velocity_;
    long long frames_;
    std::unique_ptr<synth::NoteStream> stream_;
    long long at_ = 0;  // the next sample the stream gives
    synth::Mono piece_;
};

struct Laid {
    const synth::Mono* note;  // made whole, or
    long long start;
    Gains g;
    Placed* placed = nullptr;  // made as it goes
};

// A standing offset (the first swing of every kick is the larger one) is nothing a player
// hears, but it takes headroom from one side and jumps whenever the music stops: a gentle
// high-pass far below the lowest bass note takes it out.
class DcBlock {
public:
    float tick(float x) {
        const double y = x - x1_ + pole * y1_;
        x1_ = x;
        y1_ = y;
        return static_cast<float>(y);
    }

private:
    static constexpr double pole = 1 - 2 * std::numbers::pi * 8.0 / synth::rate;
    double x1_ = 0, y1_ = 0;
};

// The piece is mixed a block at a time, so that it never needs more than a few blocks of
// float buses beside its 16-bit result (whole-length buses would cost six floats a frame).
constexpr std::size_t block = 8192;

struct Block {
    std::array<float, block> dry_l, dry_r, echo_l, echo_r, verb_l, verb_r;
};

// Sums every note's part of frames [from, to) into the block, the notes in their order, so
// each frame adds up exactly as it would on a whole-length bus. A looping piece carries
// what runs past its end round to the beginning, as often as it runs past.
void lay_block(Block& b, const std::vector<Laid>& laid, long long frames, bool loop, long long from, long long to) {
    const auto n = static_cast<std::size_t>(to - from);
    for (auto* bus : {&b.dry_l, &b.dry_r, &b.echo_l, &b.echo_r, &b.verb_l, &b.verb_r}) std::fill_n(bus->begin(), n, 0.0f);
    for (const Laid& l : laid) {
        const auto len = l.placed ? l.placed->frames() : static_cast<long long>(l.note->size());
        // Most notes lie wholly before or after the block: passed over at once.
        if (l.start + len <= frames && (l.start + len <= from || l.start >= to)) continue;
        const long long last_wrap = loop ? (l.start + len - 1) / frames : 0;
        for (long long w = 0; w <= last_wrap; ++w) {
            // Sample j of the note lands on frame start + j - w * frames.
            const long long shift = l.start - w * frames;
            long long j0 = std::max({0LL, w * frames - l.start, from - shift});
            long long j1 = std::min({len, (w + 1) * frames - l.start, to - shift});
            if (j0 >= j1) continue;
            const auto at = static_cast<std::size_t>(j0 + shift - from);
            const auto count = static_cast<std::size_t>(j1 - j0);
            const float* x = l.placed ? l.placed->take(j0, count) : l.note->data() + j0;
            const Gains g = l.g;
            float* dl = b.dry_l.data() + at;
            float* dr = b.dry_r.data() + at;
            float* el = b.echo_l.data() + at;
            float* er = b.echo_r.data() + at;
            float* vl = b.verb_l.data() + at;
            float* vr = b.verb_r.data() + at;
            for (std::size_t i = 0; i < count; ++i) {
                const float v = x[i];
                dl[i] += g.dry_l * v;
                dr[i] += g.dry_r * v;
                el[i] += g.echo_l * v;
                er[i] += g.echo_r * v;
                vl[i] += g.verb_l * v;
                vr[i] += g.verb_r * v;
            }
        }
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

using NoteKey = std::tuple<Inst, int, long, int>;  // instrument, pitch, held ms, colour

// Freed notes would mostly stay with the C library, which hands them out again but rarely
// gives them back: give their pages back now.
void give_back() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void make_note(const NoteKey& key, synth::Mono& samples) {
    const auto& [inst, pitch, held, colour] = key;
    samples = synth::render_note(inst, pitch, static_cast<double>(held) / 1000.0, colour / 8.0);
    // A release ends in exact zeros well before the room the voice leaves for it: they
    // add nothing to the mix, so they are not kept.
    const auto sounding = std::find_if(samples.rbegin(), samples.rend(), [](float x) { return x != 0.0f; });
    samples.erase(sounding.base(), samples.end());
    samples.shrink_to_fit();
}

// Calls `f(lo, hi)` for every stretch [lo, hi) of the piece's frames that `len` frames
// laid from `start` land on (a looping piece carries what runs past its end round).
template <class F>
void stretches(long long start, long long len, long long total, bool loop, F&& f) {
    if (len <= 0) return;
    const long long last_wrap = loop ? (start + len - 1) / total : 0;
    for (long long w = 0; w <= last_wrap; ++w) {
        const long long lo = std::max(0LL, start - w * total);
        const long long hi = std::min(total, start + len - w * total);
        if (lo < hi) f(lo, hi);
    }
}

// A long note heard again only after this long is let go meanwhile and made again: a
// chord's pad held from one turn of the chords to the next would keep megabytes through
// silence. Short notes (drums, plucks) cost more to make again than they hold.
constexpr long long long_note = synth::rate / 2;
constexpr long long long_gap = 2 * synth::rate;

// Makes each distinct note when the mixing of a run of frames comes to the first block it
// may sound in, and lets it go after the last block it does sound in (or before a long
// silence of it). Before a note is first made its length is not known, only that it rings at
// most as long as its key is held plus the longest ring: it may be made a little early, never
// late; once made, its length is known for good.
class NoteKeeper {
public:
    NoteKeeper(std::map<NoteKey, synth::Mono>& made, const std::vector<Laid>& laid, long long total, bool loop,
               const std::atomic<bool>& stop)
        : total_(total), loop_(loop), stop_(stop) {
        std::map<const synth::Mono*, std::size_t> index;
        for (auto& [key, samples] : made) {
            index[&samples] = notes_.size();
            const long long held = std::lround(static_cast<double>(std::get<2>(key)) / 1000.0 * synth::rate);
            Distinct d;
            d.key = &key;
            d.samples = &samples;
            d.most = held + std::lround(synth::longest_ring_seconds * synth::rate) + 1;
            d.long_one = held >= long_note;
            notes_.push_back(std::move(d));
        }
        for (const Laid& l : laid)
            if (!l.placed) notes_[index.at(l.note)].starts.push_back(l.start);
    }
    NoteKeeper(const NoteKeeper&) = delete;
    NoteKeeper& operator=(const NoteKeeper&) = delete;
    ~NoteKeeper() { let_go_all(); }

    // The frames [from, to) are mixed next, in order, a block at a time.
    void begin(long long from, long long to) {
        let_go_all();
        from_ = from;
        to_ = to;
        queue_ = {};
        for (std::size_t i = 0; i < notes_.size(); ++i) {
            Distinct& d = notes_[i];
            d.spans = spans_of(d);
            d.next = 0;
            if (!d.spans.empty()) queue_.push({d.spans[0].first, i});
        }
    }
    // Before the block that ends at `to`: every note that may sound in it is made. False
    // if `stop` came meanwhile.
    bool before(long long to) {
        while (!queue_.empty() && queue_.top().first < to) {
            if (stop_.load(std::memory_order_relaxed)) return false;
            Distinct& d = notes_[queue_.top().second];
            queue_.pop();
            make_note(*d.key, *d.samples);
            if (d.length < 0) {
                // Its length is known now: where it sounds, exactly, from here on.
                d.length = static_cast<long long>(d.samples->size());
                // A short key may ring for long (a bell): what it holds counts.
                d.long_one = d.long_one || d.length >= long_note;
                d.spans = spans_of(d);
                d.next = static_cast<std::size_t>(
                    std::lower_bound(d.spans.begin(), d.spans.end(), to - block_,
                                     [](const auto& span, long long at) { return span.second <= at; }) -
                    d.spans.begin());
                // Made early: let go again until it sounds.
                if (d.next < d.spans.size() && d.spans[d.next].first >= to) {
                    synth::Mono().swap(*d.samples);
                    queue_.push({d.spans[d.next].first, static_cast<std::size_t>(&d - notes_.data())});
                    continue;
                }
            }
            // Held to the end of this stretch of it (none: let go after this block).
            d.until = d.next < d.spans.size() ? d.spans[d.next].second : 0;
            ++d.next;
            live_.push_back(&d);
        }
        return true;
    }
    // After the block that ends at `to`: the notes that sound no more for a while are let go.
    void after(long long to) {
        const auto spent =
            std::stable_partition(live_.begin(), live_.end(), [to](const Distinct* d) { return d->until > to; });
        for (auto it = spent; it != live_.end(); ++it) {
            Distinct& d = **it;
            freed_ += d.samples->size() * sizeof(float);
            synth::Mono().swap(*d.samples);
            // Skipping what has passed (a note made early may have none left here).
            while (d.next < d.spans.size() && d.spans[d.next].second <= to) ++d.next;
            if (d.next < d.spans.size())
                queue_.push({std::max(d.spans[d.next].first, to), static_cast<std::size_t>(&d - notes_.data())});
        }
        live_.erase(spent, live_.end());
        // Handing pages back costs a walk through the C library's lists: once in a while.
        if (freed_ >= 4u << 20) {
            give_back();
            freed_ = 0;
        }
    }
    // How many frames a block of the mixing is (a note made in the middle of its stretch
    // must cover the whole block).
    void set_block(long long frames) { block_ = frames; }

private:
    struct Distinct {
        const NoteKey* key = nullptr;
        synth::Mono* samples = nullptr;
        std::vector<long long> starts;
        long long most = 0;  // frames it may sound for at most
        bool long_one = false;
        long long length = -1;  // frames it sounds for, once made
        std::vector<std::pair<long long, long long>> spans;  // where it sounds in the run, in order
        std::size_t next = 0;  // the span it is made for next
        long long until = 0;   // held until the mixing has passed this frame
    };
    // The stretches of the run being mixed in which the note may sound, those of a long note
    // split at its long silences, the others not at all.
    [[nodiscard]] std::vector<std::pair<long long, long long>> spans_of(const Distinct& d) const {
        std::vector<std::pair<long long, long long>> all;
        const long long len = d.length >= 0 ? d.length : d.most;
        for (const long long s : d.starts)
            stretches(s, len, total_, loop_, [&](long long lo, long long hi) {
                lo = std::max(lo, from_);
                hi = std::min(hi, to_);
                if (lo < hi) all.emplace_back(lo, hi);
            });
        std::sort(all.begin(), all.end());
        std::vector<std::pair<long long, long long>> out;
        for (const auto& [lo, hi] : all) {
            if (!out.empty() && (!d.long_one || lo < out.back().second + long_gap))
                out.back().second = std::max(out.back().second, hi);
            else
                out.emplace_back(lo, hi);
        }
        return out;
    }
    void let_go_all() {
        for (Distinct* d : live_) synth::Mono().swap(*d->samples);
        if (!live_.empty()) give_back();
        live_.clear();
        freed_ = 0;
    }

    long long total_;
    bool loop_;
    const std::atomic<bool>& stop_;
    std::vector<Distinct> notes_;
    // When each note is made next, soonest first.
    std::priority_queue<std::pair<long long, std::size_t>, std::vector<std::pair<long long, std::size_t>>,
                        std::greater<>>
        queue_;
    std::vector<Distinct*> live_;
    long long from_ = 0, to_ = 0;
    long long block_ = 1;
    std::size_t freed_ = 0;
};

}  // namespace

SoundData render_song(const Song& song, const std::atomic<bool>& stop) {
    SoundData out;
    // Taken up only as it grows, while the notes behind it are let go.
    out.samples.reserve(2 * static_cast<std::size_t>(std::lround(song.seconds() * synth::rate)));
    const bool made = render_song(song, stop, [&](const std::int16_t* pcm, std::size_t frames) {
        out.samples.insert(out.samples.end(), pcm, pcm + 2 * frames);
    });
    if (!made) return {};
    return out;
}

std::size_t opening_frames(const Song& song) {
    if (!song.loop) return 0;
    const auto frames = static_cast<std::size_t>(std::lround(song.seconds() * synth::rate));
    return std::min(frames, static_cast<std::size_t>(warm_up_seconds * synth::rate));
}

bool render_song(const Song& song, const std::atomic<bool>& stop, const PcmSink& sink, Notes notes,
                 const PcmSink& opening) {
    const double spb = song.seconds_per_beat();
    const auto frames = static_cast<std::size_t>(std::lround(song.seconds() * synth::rate));
    if (frames == 0) return true;

    // The same sound is made once: a drum, or a chord tone held as long as before.
    auto key_of = [spb](const Note& n) {
        const long held = std::lround(n.beats * spb * 1000);  // whole milliseconds
        // Velocity colours a note (a harder key opens the filter) in eight steps; between
        // them only the loudness follows it exactly.
        const int colour = std::clamp(static_cast<int>(std::lround(n.vel * 8)), 1, 8);
        return NoteKey{n.inst, n.pitch, held, colour};
    };
    const bool all = notes == Notes::all;
    synth::prepare();
    // Made as needed, a note held for a while is made a piece at a time where it is laid
    // (its samples are the same wherever it lies); the short ones are made whole, once.
    std::vector<std::unique_ptr<Placed>> placed;
    std::vector<Placed*> placed_of(song.notes.size(), nullptr);
    if (!all)
        for (std::size_t i = 0; i < song.notes.size(); ++i) {
            const auto& [inst, pitch, held, colour] = key_of(song.notes[i]);
            if (held * synth::rate < long_note * 1000) continue;
            const double seconds = static_cast<double>(held) / 1000.0;
            const auto stream = synth::stream_note(inst, pitch, seconds, colour / 8.0);
            if (!stream) continue;
            placed.push_back(std::make_unique<Placed>(inst, pitch, seconds, colour / 8.0, stream->frames()));
            placed_of[i] = placed.back().get();
        }
    std::map<NoteKey, synth::Mono> made;
    for (std::size_t i = 0; i < song.notes.size(); ++i)
        if (!placed_of[i]) made.try_emplace(key_of(song.notes[i]));
    // The distinct notes are made first, on this one thread, or as the mixing needs them.
    if (all)
        for (auto& [key, samples] : made) {
            if (stop.load(std::memory_order_relaxed)) return false;
            make_note(key, samples);
        }
    const auto total = static_cast<long long>(frames);
    std::vector<Laid> laid;
    laid.reserve(song.notes.size());
    // The frame after which the piece, written from its start, needs a distinct note no more.
    std::map<const synth::Mono*, long long> last_use;
    for (std::size_t i = 0; i < song.notes.size(); ++i) {
        const Note& n = song.notes[i];
        const int colour = std::get<3>(key_of(n));
        const long start = std::lround(n.beat * spb * synth::rate);
        // Equal-power panning.
        const double angle = (std::clamp(n.pan, -1.0, 1.0) + 1) * std::numbers::pi / 4;
        const double loud = n.vel / (colour / 8.0);
        const double gl = std::cos(angle) * loud, gr = std::sin(angle) * loud;
        const Sends s = sends_of(n.inst);
        const Gains g{static_cast<float>(gl), static_cast<float>(gr),
                      static_cast<float>(gl * s.echo), static_cast<float>(gr * s.echo),
                      static_cast<float>(gl * s.reverb), static_cast<float>(gr * s.reverb)};
        // A note made silent adds nothing; one not made yet is laid all the same (when it
        // is silent, it adds nothing either).
        if (placed_of[i]) {
            laid.push_back({nullptr, std::max(0L, start), g, placed_of[i]});
            continue;
        }
        const auto it = made.find(key_of(n));
        if (all && it->second.empty()) continue;
        laid.push_back({&it->second, std::max(0L, start), g});
        if (!all) continue;
        // What runs past the end lands at the start, which is written before.
        long long& last = last_use[&it->second];
        last = std::max(last, std::min(total, laid.back().start + static_cast<long long>(it->second.size())));
    }
    std::optional<NoteKeeper> keeper;
    if (!all) {
        keeper.emplace(made, laid, total, song.loop, stop);
        keeper->set_block(static_cast<long long>(block));
    }

    // The held notes made as they go: let go once mixed to their end, and all at a new run.
    auto settle = [&] {
        for (auto& p : placed) p->let_go(true);
    };
    auto start_over = [&] {
        for (auto& p : placed) p->let_go(false);
    };
    const std::size_t fade = song.loop ? 0 : std::min(frames, static_cast<std::size_t>(synth::rate / 2));
    auto b = std::make_unique<Block>();
    // The whole piece, block by block, handed to `use` with the echo and the reverb added:
    // once to find its peak, once to write it at its level. False if `stop` came. With
    // `free_spent`, a note is let go once the blocks mixed so far were its last: the notes
    // and the result are then never all held at once.
    // With `cold`, a loop is mixed without the warm-up, as it sounds when nothing came
    // before it, up to frame `until` only.
    auto mix = [&](const std::function<void(std::size_t, float, float)>& use, bool free_spent, bool cold = false,
                   std::size_t until = SIZE_MAX) {
        Space space(song);
        DcBlock block_l, block_r;
        float wl = 0, wr = 0;
        if (song.loop && !cold) {
            // Run the echo, the reverb and the offset's filter through the piece's last seconds
            // first, so that at the start they already ring with what the end left in them.
            const auto warm = static_cast<long long>(opening_frames(song));
            start_over();
            if (keeper) keeper->begin(total - warm, total);
            for (long long at = total - warm; at < total; at += static_cast<long long>(block)) {
                const long long to = std::min(total, at + static_cast<long long>(block));
                if (keeper && !keeper->before(to)) return false;
                lay_block(*b, laid, total, song.loop, at, to);
                for (std::size_t i = 0; i < static_cast<std::size_t>(to - at); ++i) {
                    space.tick(b->echo_l[i], b->echo_r[i], b->verb_l[i], b->verb_r[i], wl, wr);
                    block_l.tick(b->dry_l[i] + wl);
                    block_r.tick(b->dry_r[i] + wr);
                }
                if (keeper) keeper->after(to);
                settle();
            }
        }
        start_over();
        if (keeper) keeper->begin(0, total);
        const auto end = static_cast<long long>(std::min(frames, until));
        for (long long at = 0; at < end; at += static_cast<long long>(block)) {
            if (stop.load(std::memory_order_relaxed)) return false;
            const long long to = std::min(end, at + static_cast<long long>(block));
            if (keeper && !keeper->before(to)) return false;
            lay_block(*b, laid, total, song.loop, at, to);
            for (std::size_t i = 0; i < static_cast<std::size_t>(to - at); ++i) {
                space.tick(b->echo_l[i], b->echo_r[i], b->verb_l[i], b->verb_r[i], wl, wr);
                float l = block_l.tick(b->dry_l[i] + wl);
                float r = block_r.tick(b->dry_r[i] + wr);
                const std::size_t f = static_cast<std::size_t>(at) + i;
                // The ring-out of a piece played once ends in silence, not in a cut.
                if (f + fade >= frames) {
                    const auto g = static_cast<float>(frames - 1 - f) / static_cast<float>(fade);
                    l *= g;
                    r *= g;
                }
                use(f, l, r);
            }
            if (keeper) keeper->after(to);
            settle();
            if (free_spent && all) {
                bool freed = false;
                for (auto& [key, samples] : made)
                    if (!samples.empty() && last_use.at(&samples) <= to) {
                        synth::Mono().swap(samples);
                        freed = true;
                    }
                if (freed) give_back();
            }
        }
        return true;
    };

    // Frames come in order from the start: each block goes out as soon as it is full.
    std::vector<std::int16_t> pcm;
    pcm.reserve(block * 2);
    double gain = song.gain;
    auto put_to = [&](const PcmSink& to, std::size_t last) {
        return [&, last](std::size_t f, float l, float r) {
            // Held to full scale should a level set ahead ever be passed (it is not: it is
            // chosen below the piece's peak).
            auto full = [&](float x) {
                return static_cast<std::int16_t>(std::clamp(std::lround(x * gain * 32767), -32767L, 32767L));
            };
            pcm.push_back(full(l));
            pcm.push_back(full(r));
            if (pcm.size() == block * 2 || f + 1 == last) {
                to(pcm.data(), pcm.size() / 2);
                pcm.clear();
            }
        };
    };
    const auto put = put_to(sink, frames);
    // At a level set ahead the piece is mixed once, and each block can be heard as soon as it
    // is made; otherwise it is mixed once to find its peak and again at its level. A loop's
    // opening, wanted at once, is mixed first on its own: the warm-up would come before it.
    if (gain > 0) {
        if (opening && song.loop) {
            const std::size_t cold = opening_frames(song);
            if (!mix(put_to(opening, cold), false, true, cold)) return false;
        }
        return mix(put, true);
    }
    float peak = 0;
    if (!mix([&](std::size_t, float l, float r) { peak = std::max({peak, std::abs(l), std::abs(r)}); }, false))
        return false;
    gain = peak > 0 ? song.peak / peak : 0;
    return mix(put, true);
}

}  // namespace quorvex
