// Reads what the game played through SDL's disk audio driver (raw 16-bit stereo at 44.1 kHz)
// and tells whether the menu's track is in it: a stretch of the recording must match the
// track as first heard, at some point of it, as closely as a copy does.
//
//   quorvex_audiocheck <recording.raw>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "audio/tracks.h"

namespace {

constexpr int rate = 44100;
constexpr int step = 8;  // compared at a eighth of the rate: enough for the shape of music

std::vector<double> mono_decimated(const std::vector<std::int16_t>& interleaved) {
    std::vector<double> out;
    const std::size_t frames = interleaved.size() / 2;
    for (std::size_t f = 0; f + step <= frames; f += step) {
        double sum = 0;
        for (int k = 0; k < step; ++k) sum += interleaved[2 * (f + k)] + interleaved[2 * (f + k) + 1];
        out.push_back(sum / (2.0 * step));
    }
    return out;
}

std::vector<double> mono_full(const std::vector<std::int16_t>& interleaved) {
    std::vector<double> out(interleaved.size() / 2);
    for (std::size_t f = 0; f < out.size(); ++f) out[f] = (interleaved[2 * f] + interleaved[2 * f + 1]) / 2.0;
    return out;
}

double correlation(const std::vector<double>& a, std::size_t at, const std::vector<double>& b, std::size_t bt,
                   std::size_t n) {
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = a[at + i], y = b[(bt + i) % b.size()];
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvex_audiocheck <recording.raw>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> rec(bytes.size() / 2);
    std::copy_n(bytes.data(), rec.size() * 2, reinterpret_cast<char*>(rec.data()));
    const std::vector<double> heard = mono_decimated(rec);

    // Where the music comes in: the menu may start a moment before its track is made.
    std::size_t start = 0;
    while (start < heard.size() && std::abs(heard[start]) < 200) ++start;
    const std::size_t window = rate / step;  // one second
    const std::size_t from = start + rate / step / 2;
    std::printf("audiocheck: %.2f s recorded, sound from %.2f s\n", static_cast<double>(rec.size()) / 2 / rate,
                static_cast<double>(start * step) / rate);
    if (from + window > heard.size()) {
        std::printf("audiocheck: FAIL: no second of sound in the recording\n");
        return 1;
    }

    // The track as it is heard on its first time round: its opening as it first sounds (with
    // nothing before it to ring into it), then the loop itself.
    const std::atomic<bool> never{false};
    quorvex::SoundData menu;
    std::vector<std::int16_t> opening;
    quorvex::render_song(
        quorvex::menu_song(), never,
        [&](const std::int16_t* pcm, std::size_t n) { menu.samples.insert(menu.samples.end(), pcm, pcm + 2 * n); },
        quorvex::Notes::as_needed,
        [&](const std::int16_t* pcm, std::size_t n) { opening.insert(opening.end(), pcm, pcm + 2 * n); });
    std::copy(opening.begin(), opening.end(), menu.samples.begin());
    const std::vector<double> track = mono_decimated(menu.samples);
    double best = 0;
    std::size_t best_at = 0;
    for (std::size_t t = 0; t < track.size(); t += 1) {
        const double c = correlation(heard, from, track, t, window / 4);  // a quick look first
        if (c > 0.6) {
            const double full = correlation(heard, from, track, t, window);
            if (full > best) {
                best = full;
                best_at = t;
            }
        }
    }
    // The coarse grid can be off by up to a step: look again sample by sample around it.
    const std::vector<double> heard_full = mono_full(rec);
    const std::vector<double> track_full = mono_full(menu.samples);
    const std::size_t coarse = best_at * step;
    best = 0;
    for (std::size_t t = coarse + track_full.size() - step; t <= coarse + track_full.size() + step; ++t) {
        const double c = correlation(heard_full, from * step, track_full, t % track_full.size(), rate);
        if (c > best) {
            best = c;
            best_at = t % track_full.size();
        }
    }
    std::printf("audiocheck: best match %.4f with the menu track at %.3f s\n", best,
                static_cast<double>(best_at) / rate);
    if (best < 0.98) {
        std::printf("audiocheck: FAIL: the menu track is not what was played\n");
        return 1;
    }
    return 0;
}
