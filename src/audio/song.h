#pragma once
// A piece of music as notes on a beat grid, and how it becomes PCM: every note is made once
// per distinct sound (the same kick or chord tone is reused), laid into a stereo mix with a
// send to a ping-pong echo and a reverb, and scaled to its level. A looping piece wraps its
// notes' tails and the echo and reverb round to its start, so the end joins the beginning
// without a seam.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/synth.h"
#include "platform/sound_data.h"

namespace quorvex {

struct Note {
    double beat;   // from the start of the piece
    double beats;  // how long the key is held
    int pitch;     // MIDI note number
    synth::Inst inst;
    double vel;
    double pan;  // -1 left .. 1 right
};

struct Song {
    double bpm = 120;
    double beats = 0;         // length of the piece (the loop) in beats
    bool loop = true;
    double tail_seconds = 0;  // a piece played once rings on this long after its last beat
    double peak = 0.4;        // the loudest sample, as a part of full scale, or
    double gain = 0;          // the mix's scale to full scale, set ahead (then `peak` is not looked at)
    double echo_beats = 0.75;
    double echo_feedback = 0.35;
    double room = 0.75;
    std::vector<Note> notes;

    [[nodiscard]] double seconds_per_beat() const { return 60.0 / bpm; }
    [[nodiscard]] double seconds() const { return beats * seconds_per_beat() + (loop ? 0 : tail_seconds); }

    void note(synth::Inst inst, double beat, double beats_held, int pitch, double vel = 0.8, double pan = 0) {
        notes.push_back({beat, beats_held, pitch, inst, vel, pan});
    }
    void chord(synth::Inst inst, double beat, double beats_held, const std::vector<int>& pitches,
               double vel = 0.6, double spread = 0.5) {
        const auto n = static_cast<double>(pitches.size());
        int k = 0;
        for (const int p : pitches) {
            const double pan = n > 1 ? spread * (2.0 * k / (n - 1) - 1.0) : 0;
            note(inst, beat, beats_held, p, vel / std::max(1.0, n * 0.6), pan);
            ++k;
        }
    }
    // One bar of a drum on a sixteenth grid: 'X' accented, 'x' normal, 'o' soft, anything
    // else a rest. `bar` counts from 0; a bar has four beats.
    void pattern(synth::Inst inst, int bar, std::string_view steps, double vel = 0.8, double pan = 0,
                 int pitch = 60) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const char c = steps[i];
            const double v = c == 'X' ? 1.0 : c == 'x' ? 0.75 : c == 'o' ? 0.45 : 0.0;
            if (v > 0) note(inst, bar * 4.0 + static_cast<double>(i) * 0.25, 0.25, pitch, vel * v, pan);
        }
    }
};

// Where each instrument sits in the mix: how much of it goes to the echo and to the reverb.
struct Sends {
    double echo;
    double reverb;
};
[[nodiscard]] Sends sends_of(synth::Inst inst);

// The piece as 44.1 kHz stereo PCM; empty if `stop` was set while it was being made. It is
// mixed a block at a time: beside the result it holds only its distinct notes.
[[nodiscard]] SoundData render_song(const Song& song, const std::atomic<bool>& stop);
// The same samples handed to `sink` a block at a time, in order, interleaved stereo, never
// all held at once; false if `stop` was set meanwhile. A piece with a `gain` set ahead is
// mixed once, and its first block comes out after the time it takes to make that block alone
// (with a loop, the last seconds its echo warms up on); one scaled to its `peak` is mixed
// twice, its first block coming after the whole first run.
// The distinct notes are made once and all held (`Notes::all`), or each made when the
// mixing comes to where it first sounds and let go after it last sounds, and made again for
// a second run through the piece (`Notes::as_needed`): the same samples, holding only the
// notes that sound at one moment.
enum class Notes : std::uint8_t { all, as_needed };
using PcmSink = std::function<void(const std::int16_t* interleaved, std::size_t frames)>;
// A loop starts with the echo and the reverb ringing with what its end left in them: they are
// run through its last seconds first (this long), so its end joins its beginning.
inline constexpr double warm_up_seconds = 8;
// With `opening`, a loop at a level set ahead first hands it its opening as it sounds when
// nothing came before it, the very first time it is played: the frames up to
// opening_frames(), without the end's ring (they differ from the loop's own by that ring
// alone, which has died away by the last of them), made before the warm-up so that they can
// be heard at once. Then `sink` has the piece itself, from its first frame.
bool render_song(const Song& song, const std::atomic<bool>& stop, const PcmSink& sink, Notes notes = Notes::all,
                 const PcmSink& opening = {});
// How many frames of the opening that is: those of the warm-up, for a loop; none otherwise.
[[nodiscard]] std::size_t opening_frames(const Song& song);

}  // namespace quorvex
