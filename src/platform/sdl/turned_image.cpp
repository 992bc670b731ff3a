#include "platform/sdl/turned_image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvex {

namespace {

// Large pictures are made while a frame waits for them: their rows are shared out among a
// few threads, each row made exactly as one thread would make it.
int bands_for(std::size_t pixels) {
    return pixels < (std::size_t{1} << 17) ? 1 : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
}

// band(k, begin, end) for each of `bands` runs of the rows 0 to `rows`, at once.
template <class Band>
void in_bands(int rows, int bands, Band band) {
    std::vector<std::thread> helpers;
    for (int k = 1; k < bands; ++k) helpers.emplace_back([&, k] { band(k, rows * k / bands, rows * (k + 1) / bands); });
    band(0, 0, rows / bands);
    for (std::thread& t : helpers) t.join();
}

// The source with its colours premultiplied: blending neighbours of different opacity
// this way keeps a glow's colour instead of darkening it towards its transparent edge.
class Premultiplied {
public:
    explicit Premultiplied(const Pixmap& pm) : w_(pm.width), h_(pm.height), px_(static_cast<std::size_t>(w_ * h_)) {
        in_bands(h_, bands_for(px_.size()), [&](int, int begin, int end) {
            for (std::size_t i = static_cast<std::size_t>(begin) * static_cast<std::size_t>(w_);
                 i < static_cast<std::size_t>(end) * static_cast<std::size_t>(w_); ++i) {
                const std::uint32_t p = pm.pixels[i];
                const float a = static_cast<float>(p & 255) / 255.0f;
                px_[i] = {static_cast<float>(p >> 24) * a, static_cast<float>(p >> 16 & 255) * a,
                          static_cast<float>(p >> 8 & 255) * a, a * 255.0f};
            }
        });
    }

    // Where a coordinate falls along one axis: beyond the image, or the two pixels either
    // side and how far between. A stretch shares these along its columns and rows.
    struct Tap {
        bool outside;
        int a, b;
        float t;
    };
    [[nodiscard]] Tap column(double u) const { return tap(u, w_); }
    [[nodiscard]] Tap row(double v) const { return tap(v, h_); }

    // Bilinear between the four pixel centres around (u, v), as straight RGBA8888. The edge
    // pixels reach to the image's border, so a solid image stays solid up to it and
    // stretched tiles meet without a seam; beyond the border it is clear.
    [[nodiscard]] std::uint32_t pixel(double u, double v) const { return pixel(tap(u, w_), tap(v, h_)); }
    [[nodiscard]] std::uint32_t pixel(const Tap& x, const Tap& y) const {
        if (x.outside || y.outside) return 0;
        const float tx = x.t, ty = y.t;
        const float weights[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
        const int xs[4] = {x.a, x.b, x.a, x.b}, ys[4] = {y.a, y.a, y.b, y.b};
#if defined(__SSE2__)
        // The four channels side by side, each summed in the same order as one at a time.
        __m128 out = _mm_setzero_ps();
        for (int k = 0; k < 4; ++k)
            out = _mm_add_ps(out, _mm_mul_ps(_mm_loadu_ps(px_[static_cast<std::size_t>(ys[k] * w_ + xs[k])].data()),
                                             _mm_set1_ps(weights[k])));
        return straight(out);
#else
        std::array<float, 4> out{};
        for (int k = 0; k < 4; ++k) {
            const auto& p = px_[static_cast<std::size_t>(ys[k] * w_ + xs[k])];
            for (int c = 0; c < 4; ++c) out[static_cast<std::size_t>(c)] += p[static_cast<std::size_t>(c)] * weights[k];
        }
        return straight(out);
#endif
    }

private:
    static Tap tap(double u, int n) {
        if (u < 0 || u > n) return {true, 0, 0, 0};
        u = std::clamp(u, 0.5, n - 0.5);
        const double f = u - 0.5;
        const double f0 = std::floor(f);
        const int i = static_cast<int>(f0);
        return {false, std::min(i, n - 1), std::min(i + 1, n - 1), static_cast<float>(f - f0)};
    }

    // Back to straight alpha, each channel rounded to the nearest byte.
    static std::uint32_t straight(const std::array<float, 4>& p) {
        const float a = std::min(255.0f, p[3]);
        if (a < 0.5f) return 0;
        const float k = 255.0f / a;
        auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
        return byte(p[0] * k) << 24 | byte(p[1] * k) << 16 | byte(p[2] * k) << 8 | byte(a);
    }
#if defined(__SSE2__)
    static std::uint32_t straight(__m128 p) {
        const float a = std::min(255.0f, _mm_cvtss_f32(_mm_shuffle_ps(p, p, 3)));
        if (a < 0.5f) return 0;
        const float k = 255.0f / a;
        // The colour times k, the alpha as it is; then clamped, and rounded as above.
        const __m128 colour = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
        const __m128 v = _mm_or_ps(_mm_and_ps(colour, _mm_mul_ps(p, _mm_set1_ps(k))), _mm_andnot_ps(colour, _mm_set1_ps(a)));
        const __m128i bytes = _mm_cvttps_epi32(
            _mm_add_ps(_mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
        const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(bytes, bytes), _mm_setzero_si128());
        return __builtin_bswap32(static_cast<std::uint32_t>(_mm_cvtsi128_si32(packed)));
    }
#endif

    int w_, h_;
    std::vector<std::array<float, 4>> px_;
};

// Fills a w x h image whose pixel (x, y) is pixel(x, y).
template <class Pixel>
TurnedImage resample(int w, int h, Pixel pixel) {
    TurnedImage out;
    out.pixels.width = std::max(0, w);
    out.pixels.height = std::max(0, h);
    out.pixels.pixels.resize(static_cast<std::size_t>(out.pixels.width) * static_cast<std::size_t>(out.pixels.height));
    const int n = bands_for(out.pixels.pixels.size());
    std::vector<char> opaque(static_cast<std::size_t>(n), 1);
    in_bands(out.pixels.height, n, [&](int k, int begin, int end) {
        bool solid = true;
        std::uint32_t* px = out.pixels.pixels.data() + static_cast<std::size_t>(begin) * static_cast<std::size_t>(out.pixels.width);
        for (int y = begin; y < end; ++y) {
            for (int x = 0; x < out.pixels.width; ++x, ++px) {
                *px = pixel(x, y);
                solid = solid && (*px & 255) == 255;
            }
        }
        opaque[static_cast<std::size_t>(k)] = solid ? 1 : 0;
    });
    out.opaque = std::all_of(opaque.begin(), opaque.end(), [](char o) { return o != 0; }) && !out.pixels.pixels.empty();
    return out;
}

bool usable(const Pixmap& pm) {
    return pm.width > 0 && pm.height > 0 &&
           pm.pixels.size() >= static_cast<std::size_t>(pm.width) * static_cast<std::size_t>(pm.height);
}

struct Box {
    double left, top, right, bottom;
};

// The source pixels that hold anything, grown by the half pixel a bilinear sample reaches.
Box lit_box(const Pixmap& pm) {
    int l = pm.width, t = pm.height, r = -1, b = -1;
    for (int y = 0; y < pm.height; ++y)
        for (int x = 0; x < pm.width; ++x)
            if (pm.pixels[static_cast<std::size_t>(y * pm.width + x)] & 255) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
    if (r < 0) return {0, 0, 0, 0};
    return {l - 0.5, t - 0.5, r + 1.5, b + 1.5};
}

}  // namespace

TurnedImage turn_image(const Pixmap& source, double origin_x, double origin_y, double sx, double sy,
                       double angle) {
    if (!usable(source) || sx == 0 || sy == 0) return {};
    const Box lit = lit_box(source);
    if (lit.right <= lit.left) return {};
    // Counter-clockwise on a screen whose y points down.
    const double rad = angle * std::numbers::pi / 180;
    const double c = std::cos(rad), s = std::sin(rad);
    double min_x = 1e30, min_y = 1e30, max_x = -1e30, max_y = -1e30;
    for (const double qx : {lit.left, lit.right}) {
        for (const double qy : {lit.top, lit.bottom}) {
            const double dx = (qx - origin_x) * sx, dy = (qy - origin_y) * sy;
            const double x = c * dx + s * dy, y = -s * dx + c * dy;
            min_x = std::min(min_x, x);
            max_x = std::max(max_x, x);
            min_y = std::min(min_y, y);
            max_y = std::max(max_y, y);
        }
    }
    const double left = std::floor(min_x) - 1, top = std::floor(min_y) - 1;
    const int w = static_cast<int>(std::ceil(max_x) + 1 - left), h = static_cast<int>(std::ceil(max_y) + 1 - top);
    const Premultiplied src(source);
    TurnedImage out = resample(w, h, [&](int px, int py) {
        const double x = px + 0.5 + left, y = py + 0.5 + top;
        return src.pixel(origin_x + (c * x - s * y) / sx, origin_y + (s * x + c * y) / sy);
    });
    out.anchor_x = -left;
    out.anchor_y = -top;
    return out;
}

TurnedImage stretch_image(const Pixmap& source, double origin_x, double origin_y, int w, int h, bool mirror_x,
                          bool mirror_y) {
    if (!usable(source) || w <= 0 || h <= 0) return {};
    const double kx = static_cast<double>(w) / source.width, ky = static_cast<double>(h) / source.height;
    const Premultiplied src(source);
    // Each column samples the same place across, each row the same place down.
    std::vector<Premultiplied::Tap> cols, rows;
    for (int x = 0; x < w; ++x) {
        const double px = x + 0.5;
        cols.push_back(src.column(mirror_x ? source.width - px / kx : px / kx));
    }
    for (int y = 0; y < h; ++y) {
        const double py = y + 0.5;
        rows.push_back(src.row(mirror_y ? source.height - py / ky : py / ky));
    }
    TurnedImage out = resample(w, h, [&](int x, int y) {
        return src.pixel(cols[static_cast<std::size_t>(x)], rows[static_cast<std::size_t>(y)]);
    });
    out.anchor_x = (mirror_x ? source.width - origin_x : origin_x) * kx;
    out.anchor_y = (mirror_y ? source.height - origin_y : origin_y) * ky;
    return out;
}

void bake(TurnedImage& image, Color tint, double alpha) {
    if (tint == white && alpha >= 1) return;
    const double k = std::clamp(alpha, 0.0, 1.0);
    auto times = [](std::uint32_t v, double f) { return static_cast<std::uint32_t>(std::lround(v * f)); };
    // Each channel's 256 results worked out once: a large picture (the logo pulsing) has
    // hundreds of thousands of pixels, and rounding each of their channels took milliseconds.
    std::array<std::array<std::uint32_t, 256>, 4> by;
    for (std::uint32_t v = 0; v < 256; ++v) {
        by[0][v] = times(v, tint.r / 255.0) << 24;
        by[1][v] = times(v, tint.g / 255.0) << 16;
        by[2][v] = times(v, tint.b / 255.0) << 8;
        by[3][v] = times(v, k);
    }
    for (std::uint32_t& p : image.pixels.pixels)
        p = by[0][p >> 24] | by[1][p >> 16 & 255] | by[2][p >> 8 & 255] | by[3][p & 255];
    image.opaque = image.opaque && k >= 1;
}

}  // namespace quorvex
