#include "audio/tracks.h"

#include <array>
#include <vector>

namespace quorvex {

using synth::Inst;

namespace {

struct Chord {
    int root;                 // the bass note
    std::vector<int> voicing;  // the chord's tones, low to high
};

Chord transposed(const Chord& c, int by) {
    Chord out{c.root + by, c.voicing};
    for (int& p : out.voicing) p += by;
    return out;
}

// A short tune on a beat grid: start, length, pitch.
struct Tone {
    double beat, beats;
    int pitch;
};

void play(Song& s, Inst inst, double at, const std::vector<Tone>& tune, double vel, int shift = 0, double pan = 0) {
    for (const Tone& t : tune) s.note(inst, at + t.beat, t.beats, t.pitch + shift, vel, pan);
}

// Chord tones in rising sixteenths: the arpeggiator of every synthwave record.
void arpeggio(Song& s, Inst inst, double at, double beats, const Chord& c, double vel, int octave = 12) {
    const std::array<int, 4> order{0, 1, 2, 3};
    const auto n = static_cast<int>(c.voicing.size());
    for (int k = 0; k < static_cast<int>(beats * 4); ++k) {
        const int step = order[static_cast<std::size_t>(k % 4)];
        const int pitch = step < n ? c.voicing[static_cast<std::size_t>(step)] + octave : c.voicing[0] + octave + 12;
        s.note(inst, at + k * 0.25, 0.2, pitch, vel * (k % 4 == 0 ? 1.0 : 0.7), (k % 2 ? 0.35 : -0.35));
    }
}

}  // namespace

// Calm and expectant: a slow A-minor cycle under a glassy arpeggio that never quite settles
// (the fourth chord leans back to the first). It grows by a soft pulse, then a melody, and
// thins out again at the loop.
Song menu_song() {
    Song s;
    s.bpm = 84;
    s.beats = 96;
    s.gain = 0.49;  // its peak at 0.42 of full scale
    s.echo_beats = 0.75;
    s.echo_feedback = 0.42;
    s.room = 0.85;
    const std::array<Chord, 4> cycle{{
        {45, {57, 60, 64, 67, 71}},  // Am9
        {41, {53, 57, 60, 64, 71}},  // Fmaj7#11
        {48, {55, 60, 64, 71}},      // Cmaj7
        {40, {52, 57, 59, 62}},      // Esus4
    }};
    const std::array<int, 8> at{0, 3, 4, 6, 8, 11, 12, 14};  // eighths of two bars
    const std::array<int, 8> tone{0, 2, 1, 3, 2, 4, 3, 1};
    for (int k = 0; k < 12; ++k) {
        const Chord& c = cycle[static_cast<std::size_t>(k % 4)];
        const double b = k * 8.0;
        const int section = k / 4;  // 0 bare, 1 pulse, 2 melody
        s.chord(Inst::pad, b, 7.8, c.voicing, 0.55, 0.6);
        for (std::size_t i = 0; i < at.size(); ++i) {
            const int t = tone[i] % static_cast<int>(c.voicing.size());
            s.note(Inst::bell, b + at[i] * 0.5, 0.5, c.voicing[static_cast<std::size_t>(t)] + 12, 0.32, i % 2 ? 0.45 : -0.45);
        }
        if (k % 4 == 3) s.note(Inst::pad, b + 4, 3.8, 56, 0.2, 0.3);  // the G sharp of the turn back
        if (section >= 1) {
            s.note(Inst::sub, b, 3.9, c.root - 12, 0.55);
            s.note(Inst::sub, b + 4, 3.9, c.root - 12, 0.5);
            for (int bar = 0; bar < 2; ++bar) {
                s.pattern(Inst::kick, k * 2 + bar, "X.........x.....", 0.45);
                s.pattern(Inst::hat, k * 2 + bar, "..o...o...o...oo", 0.5, 0.3);
            }
        }
        if (section == 2) {
            for (int e = 0; e < 16; ++e) {
                const int t = (e % 4 == 3 ? 1 : e % 4) % static_cast<int>(c.voicing.size());
                s.note(Inst::pluck, b + e * 0.5, 0.4, c.voicing[static_cast<std::size_t>(t)], 0.3, e % 2 ? 0.5 : -0.5);
            }
        }
    }
    // The melody of the third pass: a falling line that ends on the leading tone.
    play(s, Inst::lead, 64,
         {{0, 3, 76}, {3, 1, 74}, {4, 2, 72}, {6, 2, 71},
          {8, 4, 69}, {12, 2, 72}, {14, 2, 76},
          {16, 3, 79}, {19, 1, 76}, {20, 2, 74}, {22, 2, 72},
          {24, 6, 71}, {30, 2, 68}},
         0.42);
    s.note(Inst::air, 56, 8, 98, 0.3);  // a breath before the melody
    return s;
}

// Driving, 124 beats a minute in D minor: four-to-the-floor, a rolling octave bass, offbeat
// chord stabs and a square lead. Intro, a second chord cycle with the lead, a breakdown that
// lifts into the drop, and back round.
Song endless_song() {
    Song s;
    s.bpm = 124;
    s.beats = 192;  // 48 bars, 92.9 s
    s.gain = 0.276;  // its peak at 0.42 of full scale
    s.echo_beats = 0.75;
    s.echo_feedback = 0.3;
    s.room = 0.7;
    const std::array<Chord, 4> verse{{
        {38, {62, 65, 69}},  // Dm
        {34, {58, 62, 65}},  // Bb
        {41, {57, 60, 65}},  // F
        {36, {55, 60, 64}},  // C
    }};
    const std::array<Chord, 4> chorus{{
        {43, {55, 58, 62}},  // Gm
        {34, {58, 62, 65}},  // Bb
        {38, {62, 65, 69}},  // Dm
        {45, {57, 61, 64}},  // A
    }};
    const std::vector<Tone> phrase_a{{0, 1.5, 74}, {1.5, 0.5, 70}, {2, 1, 74}, {3, 1, 79},
                                     {4, 1.5, 77}, {5.5, 0.5, 74}, {6, 1, 77}, {7, 1, 79},
                                     {8, 2, 81}, {10, 1, 77}, {11, 1, 74},
                                     {12, 1.5, 76}, {13.5, 0.5, 73}, {14, 1, 76}, {15, 1, 69}};
    const std::vector<Tone> phrase_b{{0, 1, 74}, {1, 1, 79}, {2, 1, 81}, {3, 1, 82},
                                     {4, 1.5, 81}, {5.5, 0.5, 77}, {6, 1, 74}, {7, 1, 77},
                                     {8, 1, 76}, {9, 1, 77}, {10, 2, 81},
                                     {12, 1, 79}, {13, 1, 77}, {14, 1, 76}, {15, 1, 73}};
    for (int bar = 0; bar < 48; ++bar) {
        const bool breakdown = bar >= 32 && bar < 40;
        const bool second = (bar >= 16 && bar < 32) || bar >= 40;
        const Chord& c = (second ? chorus : verse)[static_cast<std::size_t>(bar % 4)];
        const double b = bar * 4.0;
        if (!breakdown) {
            s.pattern(Inst::kick, bar, "X...X...X...X...", 0.9);
            for (int e = 0; e < 8; ++e) {
                const int pitch = c.root + (e % 4 == 3 ? 12 : 0);
                s.note(Inst::bass, b + e * 0.5, 0.42, pitch, e % 2 ? 0.6 : 0.8);
            }
            for (const double at : {0.5, 1.25, 2.5, 3.25})
                s.chord(Inst::stab, b + at, 0.3, {c.voicing[0], c.voicing[1], c.voicing[2]}, 0.5, 0.4);
        } else {
            if (bar % 4 == 0)
                s.chord(Inst::pad, b, 15.8, {c.voicing[0], c.voicing[1], c.voicing[2], c.voicing[0] + 12}, 0.6, 0.7);
            if (bar % 4 == 0) s.note(Inst::sub, b, 15.8, c.root, 0.4);
        }
        if (bar >= 8 && !breakdown) {
            s.pattern(Inst::clap, bar, "....X.......X...", 0.7);
            s.pattern(Inst::hat, bar, "o.x.o.x.o.x.o.xo", 0.7, 0.25);
            if (bar % 2 == 1) s.pattern(Inst::openhat, bar, "..............x.", 0.6, -0.2);
        } else if (!breakdown) {
            s.pattern(Inst::hat, bar, "..x...x...x...x.", 0.7, 0.25);
        }
        if (bar >= 8) arpeggio(s, Inst::pluck, b, 4, c, breakdown ? 0.45 : 0.3);
    }
    // The lead: two phrases over the second cycle, answered in the drop.
    for (int k = 0; k < 4; ++k) play(s, Inst::lead, 64 + k * 16, k % 2 ? phrase_b : phrase_a, 0.6, 0, 0.1);
    play(s, Inst::bell, 128, phrase_a, 0.35, 12, -0.3);  // the breakdown hums the tune high
    for (int k = 0; k < 2; ++k) {
        play(s, Inst::lead, 160 + k * 16, k % 2 ? phrase_b : phrase_a, 0.65, 0, 0.1);
        play(s, Inst::bell, 160 + k * 16, k % 2 ? phrase_b : phrase_a, 0.2, 12, -0.4);
    }
    // Lift into the drop: noise rises, the snare rolls, the crash lands.
    s.note(Inst::riser, 144, 16, 60, 0.5);
    s.pattern(Inst::snare, 38, "x...x...x...x.x.", 0.5);
    s.pattern(Inst::snare, 39, "x.x.x.x.xxxxXXXX", 0.7);
    s.note(Inst::crash, 64, 1, 60, 0.7);
    s.note(Inst::crash, 160, 1, 60, 0.8);
    return s;
}

// Urgent and building, 140 beats a minute in E minor: a ticking clock and a pulsing bass
// first, then the kick, the snare, the stabs, the arpeggio and the lead join in turn; the
// last third lifts a semitone, the last bars roll into a final chord that rings out as the
// ending, all of it heard before the Rush clock runs out (at time-up the music stops).
Song rush_song() {
    Song s;
    s.bpm = 140;
    // 66 bars of 1.714 s bring the final chord at 113.1 s; it rings for two bars and the
    // tail, to 118.1 s, two seconds before time-up.
    s.beats = 272;
    s.loop = false;
    s.tail_seconds = 1.5;
    s.gain = 0.2424;  // its peak at 0.42 of full scale
    s.echo_beats = 0.5;
    s.echo_feedback = 0.28;
    s.room = 0.65;
    const std::array<Chord, 4> first{{
        {40, {64, 67, 71}},  // Em
        {36, {60, 64, 67}},  // C
        {38, {62, 66, 69}},  // D
        {35, {59, 63, 66}},  // B
    }};
    const std::array<Chord, 4> answer{{
        {40, {64, 67, 71}},  // Em
        {36, {60, 64, 67}},  // C
        {33, {57, 60, 64}},  // Am
        {35, {59, 63, 66}},  // B
    }};
    const std::vector<Tone> lead{{0, 0.5, 71}, {0.5, 0.5, 76}, {1, 0.5, 79}, {1.5, 0.5, 76}, {2, 1, 83}, {3, 1, 81},
                                 {4, 1.5, 79}, {5.5, 0.5, 76}, {6, 1, 72}, {7, 1, 76},
                                 {8, 0.5, 78}, {8.5, 0.5, 74}, {9, 0.5, 69}, {9.5, 0.5, 74}, {10, 1, 78}, {11, 1, 81},
                                 {12, 2, 78}, {14, 1, 75}, {15, 1, 71},
                                 {16, 0.5, 71}, {16.5, 0.5, 76}, {17, 0.5, 79}, {17.5, 0.5, 83}, {18, 2, 88},
                                 {20, 1, 84}, {21, 1, 83}, {22, 1, 79}, {23, 1, 76},
                                 {24, 1, 81}, {25, 1, 79}, {26, 1, 76}, {27, 1, 72},
                                 {28, 1, 75}, {29, 1, 78}, {30, 2, 83}};
    for (int bar = 0; bar < 66; ++bar) {
        const int key = bar >= 48 ? 1 : 0;
        const Chord c = transposed((bar / 4) % 2 ? answer[static_cast<std::size_t>(bar % 4)]
                                                 : first[static_cast<std::size_t>(bar % 4)], key);
        const double b = bar * 4.0;
        const double lift = 0.75 + 0.25 * bar / 66.0;  // everything leans harder as time runs out
        s.pattern(Inst::tick, bar, bar < 32 ? "x...x...x...x..." : "x.o.x.o.x.o.x.o.", 0.5 * lift, 0.5);
        for (int e = 0; e < 16; ++e) {
            const int pitch = c.root + (e % 8 == 6 ? 12 : 0);
            s.note(Inst::bass, b + e * 0.25, 0.2, pitch, (e % 4 == 0 ? 0.75 : 0.5) * lift);
        }
        s.pattern(Inst::hat, bar, bar < 48 ? "oxoxoxoxoxoxoxox" : "xxXxxxXxxxXxxxXx", 0.45 * lift, 0.3);
        if (bar >= 8) s.pattern(Inst::kick, bar, "X...X...X...X...", 0.9);
        if (bar >= 16) s.pattern(Inst::snare, bar, bar >= 56 ? "....X...x.x.X..x" : "....X.......X...", 0.7 * lift);
        if (bar >= 16)
            for (const double at : {0.5, 1.5, 2.5, 3.0, 3.5})
                s.chord(Inst::stab, b + at, 0.25, {c.voicing[0], c.voicing[1], c.voicing[2]}, 0.45 * lift, 0.4);
        if (bar >= 24) arpeggio(s, Inst::pluck, b, 4, c, 0.28 * lift, bar >= 48 ? 24 : 12);
        if (bar >= 48 && bar % 2 == 1) s.pattern(Inst::openhat, bar, "..x...x...x...x.", 0.5, -0.25);
        if (bar % 8 == 0 && bar >= 16) s.note(Inst::crash, b, 1, 60, 0.5 * lift);
    }
    play(s, Inst::lead, 128, lead, 0.55);
    play(s, Inst::lead, 160, lead, 0.6);
    play(s, Inst::lead, 192, lead, 0.65, 1);
    play(s, Inst::lead, 224, lead, 0.7, 13);
    play(s, Inst::bell, 224, lead, 0.2, 1, -0.3);
    // The last eight bars lift, the last two roll.
    s.note(Inst::riser, 224, 32, 60, 0.45);
    s.pattern(Inst::snare, 64, "x.x.x.x.x.x.xxxx", 0.6);
    s.pattern(Inst::snare, 65, "xxxxxxxxXXXXXXXX", 0.8);
    // The final chord, and its ring.
    const double end = 264;
    s.pattern(Inst::kick, 66, "X...............", 1.0);
    s.note(Inst::crash, end, 1, 60, 0.9);
    s.chord(Inst::stab, end, 0.5, {65, 68, 72, 77}, 0.8, 0.6);
    s.chord(Inst::pad, end, 6, {53, 60, 65, 68, 72}, 0.7, 0.7);
    s.note(Inst::sub, end, 5.5, 29, 0.6);
    s.note(Inst::bell, end, 4, 89, 0.3);
    return s;
}

// Airy and tense, 96 beats a minute in C minor: a low drone, high pads with a rubbing second,
// a quiet ostinato that never resolves, a heartbeat and breaths of noise.
Song pacifism_song() {
    Song s;
    s.bpm = 96;
    s.beats = 112;  // 28 bars, 70 s
    s.gain = 0.538;  // its peak at 0.42 of full scale
    s.echo_beats = 0.75;
    s.echo_feedback = 0.45;
    s.room = 0.9;
    struct Part {
        Chord chord;
        std::array<int, 4> ostinato;
    };
    const std::array<Part, 7> parts{{
        {{36, {60, 63, 67, 70, 74}}, {72, 79, 75, 74}},  // Cm9
        {{44, {60, 63, 67, 68}}, {72, 79, 75, 80}},      // Abmaj7 over a rubbing G
        {{41, {56, 60, 63, 67}}, {72, 80, 75, 79}},      // Fm9
        {{43, {65, 68, 72, 74}}, {74, 79, 77, 80}},      // G7sus(b9)
        {{36, {60, 63, 67, 70, 74}}, {72, 79, 75, 74}},  // Cm9
        {{37, {65, 68, 72, 79}}, {72, 77, 80, 79}},      // Dbmaj7#11
        {{43, {65, 71, 75}}, {71, 79, 75, 77}},          // G7(b13)
    }};
    const std::array<int, 8> figure{0, 1, 2, 1, 3, 1, 2, 1};
    for (int k = 0; k < 7; ++k) {
        const Part& p = parts[static_cast<std::size_t>(k)];
        const double b = k * 16.0;
        s.note(Inst::sub, b, 15.9, p.chord.root - 12, 0.5);
        s.chord(Inst::pad, b, 15.8, p.chord.voicing, 0.5, 0.8);
        for (int e = 0; e < 64; ++e) {
            if (k == 0 && e < 32) continue;  // the loop opens with the drone alone
            const int pitch = p.ostinato[static_cast<std::size_t>(figure[static_cast<std::size_t>(e % 8)])];
            s.note(Inst::pluck, b + e * 0.25, 0.18, pitch, (e % 8 == 0 ? 0.3 : 0.2), e % 2 ? 0.6 : -0.6);
        }
        for (int bar = 0; bar < 4; ++bar) {
            const int n = k * 4 + bar;
            if (n >= 4) s.pattern(Inst::kick, n, "X..x............", 0.45);
            if (n >= 8) s.pattern(Inst::tick, n, "o.o.x.o.o.o.x.o.", 0.3, 0.4);
        }
        s.note(Inst::air, b + 8, 8, k % 2 ? 100 : 96, 0.35);
        if (k >= 2) {
            const auto& v = p.chord.voicing;
            s.note(Inst::bell, b, 1, v.back() + 12, 0.3, 0.4);
            s.note(Inst::bell, b + 6, 1, v[v.size() - 2] + 12, 0.25, -0.4);
            s.note(Inst::bell, b + 10, 1, v[1] + 24, 0.2, 0.2);
        }
    }
    return s;
}

}  // namespace quorvex
