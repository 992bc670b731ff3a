#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>

#include "art/background_sprites.h"
#include "art/paint.h"
#include "art/palette.h"
#include "art/wordmark.h"

namespace quorvex {

namespace {

constexpr double pi = std::numbers::pi;

std::uint32_t rgba(double r, double g, double b, double a) {
    auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
    return (byte(r) << 24) | (byte(g) << 16) | (byte(b) << 8) | byte(a * 255);
}

double smoothstep(double a, double b, double v) {
    const double t = std::clamp((v - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Runs paint(begin, end) over bands of rows [0, rows) on a few threads at once; each row is
// painted by one of them, exactly as one thread would paint it.
template <class Paint>
void in_bands(int rows, Paint paint) {
    const int n = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    std::vector<std::thread> helpers;
    for (int k = 1; k < n; ++k) helpers.emplace_back([&, k] { paint(rows * k / n, rows * (k + 1) / n); });
    paint(0, rows / n);
    for (std::thread& t : helpers) t.join();
}

// Value noise on a lattice that wraps, so whatever is made of it tiles without a seam.
class TileNoise {
public:
    TileNoise(int cells_x, int cells_y, unsigned seed) : nx_(cells_x), ny_(cells_y), v_(static_cast<std::size_t>(cells_x * cells_y)) {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> d(0, 1);
        for (double& x : v_) x = d(gen);
    }
    // u, v: 0..1 across the tile.
    [[nodiscard]] double at(double u, double v) const {
        return at(axis(u, nx_), axis(v, ny_));
    }

    // Where a coordinate falls on one axis of the lattice: the two cells either side and
    // how far between them. A whole picture's pixels share their columns and rows, so
    // these are worked out once per column and once per row.
    struct Step {
        int i0, i1;
        double t;
    };
    [[nodiscard]] Step column(double u) const { return axis(u, nx_); }
    [[nodiscard]] Step row(double v) const { return axis(v, ny_); }
    [[nodiscard]] double at(Step x, Step y) const {
        auto val = [this](int cx, int cy) { return v_[static_cast<std::size_t>(cy * nx_ + cx)]; };
        const double a = val(x.i0, y.i0) + (val(x.i1, y.i0) - val(x.i0, y.i0)) * x.t;
        const double b = val(x.i0, y.i1) + (val(x.i1, y.i1) - val(x.i0, y.i1)) * x.t;
        return a + (b - a) * y.t;
    }

private:
    static Step axis(double u, int n) {
        const double f = u * n;
        const int i0 = static_cast<int>(std::floor(f));
        return {((i0 % n) + n) % n, (((i0 + 1) % n) + n) % n, smoothstep(0, 1, f - i0)};
    }

private:
    int nx_, ny_;
    std::vector<double> v_;
};

// Octaves of wrapping noise: soft clouds with ragged edges, 0..1.
class Clouds {
public:
    Clouds(int cells_x, int cells_y, int octaves, unsigned seed) {
        for (int o = 0; o < octaves; ++o) layers_.emplace_back(cells_x << o, cells_y << o, seed + static_cast<unsigned>(o) * 7919u);
    }
    [[nodiscard]] double at(double u, double v) const {
        double sum = 0, amp = 1, norm = 0;
        for (const TileNoise& n : layers_) {
            sum += n.at(u, v) * amp;
            norm += amp;
            amp *= 0.52;
        }
        return sum / norm;
    }

    // The same clouds over a whole picture of w x h pixels, sampled at the pixel centres:
    // each octave's columns and rows looked up once, not once per pixel.
    class Grid {
    public:
        Grid(const Clouds& c, int w, int h) : c_(c), w_(w), h_(h) {
            for (const TileNoise& n : c.layers_) {
                for (int px = 0; px < w; ++px) cols_.push_back(n.column((px + 0.5) / w));
                for (int py = 0; py < h; ++py) rows_.push_back(n.row((py + 0.5) / h));
            }
        }
        [[nodiscard]] double at(int px, int py) const {
            double sum = 0, amp = 1, norm = 0;
            for (std::size_t o = 0; o < c_.layers_.size(); ++o) {
                sum += c_.layers_[o].at(cols_[o * static_cast<std::size_t>(w_) + static_cast<std::size_t>(px)],
                                        rows_[o * static_cast<std::size_t>(h_) + static_cast<std::size_t>(py)]) *
                       amp;
                norm += amp;
                amp *= 0.52;
            }
            return sum / norm;
        }

    private:
        const Clouds& c_;
        int w_, h_;
        std::vector<TileNoise::Step> cols_, rows_;
    };

private:
    std::vector<TileNoise> layers_;
};

// ---- the nebula: dim violet and teal clouds over the field, with fine dust

void paint_nebula(Pixmap& pm, int) {
    const Clouds density(8, 5, 5, 11), tint(4, 3, 3, 29), veil(16, 10, 3, 47);
    const Color violet{92, 34, 150}, teal{16, 104, 150}, rose{150, 30, 96};
    const Clouds::Grid density_at(density, pm.width, pm.height), tint_at(tint, pm.width, pm.height),
        veil_at(veil, pm.width, pm.height);
    // The biggest picture of the game, the first the menu shows: painted in bands at once.
    in_bands(pm.height, [&](int row_begin, int row_end) {
        for (int py = row_begin; py < row_end; ++py) {
            for (int px = 0; px < pm.width; ++px) {
                const double d = std::pow(smoothstep(0.38, 0.78, density_at.at(px, py)), 1.6);
                const double t = tint_at.at(px, py);
                const Color body = t < 0.5 ? mix(teal, violet, smoothstep(0.2, 0.5, t)) : mix(violet, rose, smoothstep(0.55, 0.85, t));
                const double glow = d * (0.42 + 0.25 * veil_at.at(px, py));
                pm.pixels[static_cast<std::size_t>(py * pm.width + px)] =
                    rgba(palette::field.r + body.r * glow, palette::field.g + body.g * glow, palette::field.b + body.b * glow, 1);
            }
        }
    });
    // Dust too faint to be a star, thickest in the clouds.
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> d(0, 1);
    for (int i = 0; i < 900; ++i) {
        const int px = static_cast<int>(d(gen) * pm.width), py = static_cast<int>(d(gen) * pm.height);
        const double k = 18 + 40 * d(gen) * density.at((px + 0.5) / pm.width, (py + 0.5) / pm.height);
        std::uint32_t& p = pm.pixels[static_cast<std::size_t>(py * pm.width + px)];
        const double r = (p >> 24 & 255) + k, g = (p >> 16 & 255) + k, b = (p >> 8 & 255) + k * 1.2;
        p = rgba(r, g, b, 1);
    }
}

// ---- star layers

struct StarField {
    int count;
    double radius_min, radius_max;
    double alpha_min, alpha_max;
    double halo;     // halo radius per unit of star radius, 0 for none
    double flares;   // share of the stars with a four-point flare
    unsigned seed;
};

const Color star_tints[] = {{255, 255, 255}, {200, 225, 255}, {255, 215, 235}, {255, 240, 200}, {180, 255, 245}};

void paint_stars(Pixmap& pm, const StarField& f) {
    Painter p(pm);
    std::mt19937 gen(f.seed);
    std::uniform_real_distribution<double> d(0, 1);
    for (int i = 0; i < f.count; ++i) {
        const double x = d(gen) * pm.width, y = d(gen) * pm.height;
        const double r = f.radius_min + (f.radius_max - f.radius_min) * d(gen) * d(gen);
        const double a = f.alpha_min + (f.alpha_max - f.alpha_min) * d(gen);
        const Color c = star_tints[static_cast<std::size_t>(d(gen) * 5) % 5];
        const bool flare = d(gen) < f.flares;
        // Drawn once for each neighbouring tile too, so stars on an edge meet their halves.
        for (int ox = -1; ox <= 1; ++ox) {
            for (int oy = -1; oy <= 1; ++oy) {
                const Vec2 at{x + ox * pm.width, y + oy * pm.height};
                if (f.halo > 0) p.halo(at, r * f.halo, c, a * 0.35);
                if (flare) {
                    p.stroke({{at.x - r * 3.5, at.y}, {at.x + r * 3.5, at.y}}, false, c, 0.7, 1.2, a * 0.45);
                    p.stroke({{at.x, at.y - r * 3.5}, {at.x, at.y + r * 3.5}}, false, c, 0.7, 1.2, a * 0.45);
                }
                p.disc(at, r, mix(c, white, 0.5), a);
            }
        }
    }
}

void paint_layer0(Pixmap& pm, int) { paint_stars(pm, {8, 1.3, 2.0, 0.75, 1.0, 4.5, 0.25, 101}); }
void paint_layer1(Pixmap& pm, int) { paint_stars(pm, {26, 0.8, 1.35, 0.5, 0.85, 3.0, 0.08, 202}); }
void paint_layer2(Pixmap& pm, int) { paint_stars(pm, {70, 0.45, 0.85, 0.25, 0.65, 0, 0, 303}); }

// ---- the arena's floor: a faint grid far below the play field

void paint_grid(Pixmap& pm, int) {
    Painter p(pm);
    const Color line = mix(palette::border, palette::field, 0.35);
    for (int gx = 32; gx < pm.width; gx += 64)
        p.stroke({{gx + 0.0, 0}, {gx + 0.0, static_cast<double>(pm.height)}}, false, line, 1, 2.5, 0.10);
    for (int gy = 32; gy < pm.height; gy += 64) {
        p.stroke({{0, gy + 0.0}, {static_cast<double>(pm.width), gy + 0.0}}, false, line, 1, 2.5, 0.10);
        for (int gx = 32; gx < pm.width; gx += 64) p.disc({gx + 0.0, gy + 0.0}, 1.4, palette::ship, 0.28);
    }
}

// ---- the planet: a banded violet world; its light and shadow live in the atmosphere

constexpr int planet_size = 224;
constexpr double planet_radius = 96;

void paint_planet(Pixmap& pm, int) {
    const Clouds bands(4, 4, 4, 71), storms(3, 3, 3, 83);
    const double cx = pm.width / 2.0, cy = pm.height / 2.0;
    const Color deep{34, 22, 92}, mid{86, 44, 160}, cold{22, 92, 140}, pale{170, 120, 230};
    for (int py = 0; py < pm.height; ++py) {
        for (int px = 0; px < pm.width; ++px) {
            const double dx = px + 0.5 - cx, dy = py + 0.5 - cy;
            const double r = std::hypot(dx, dy) / planet_radius;
            if (r > 1.02) continue;
            const double cover = std::clamp((1 - r) * planet_radius + 0.5, 0.0, 1.0);
            const double u = (px + 0.5) / pm.width, v = (py + 0.5) / pm.height;
            // Bands across a tilted axis, stirred by the clouds.
            const double along = (dx * 0.35 + dy) / planet_radius;
            const double band = 0.5 + 0.5 * std::sin(along * 9 + bands.at(u, v) * 5);
            Color c = mix(deep, mid, band);
            c = mix(c, cold, smoothstep(0.55, 0.8, bands.at(v, u)) * 0.7);
            c = mix(c, pale, smoothstep(0.6, 0.8, storms.at(u, v)) * 0.45);
            const double limb = 0.45 + 0.55 * std::sqrt(std::max(0.0, 1 - r * r));
            pm.pixels[static_cast<std::size_t>(py * pm.width + px)] = rgba(c.r * limb, c.g * limb, c.b * limb, cover);
        }
    }
}

// The night side and the glowing rim, lit from the upper left; it never turns.
void paint_atmosphere(Pixmap& pm, int) {
    const double cx = pm.width / 2.0, cy = pm.height / 2.0;
    const double lx = -0.62, ly = -0.58, lz = 0.53;
    const Color rim{70, 210, 255}, night{4, 4, 14};
    for (int py = 0; py < pm.height; ++py) {
        for (int px = 0; px < pm.width; ++px) {
            const double dx = (px + 0.5 - cx) / planet_radius, dy = (py + 0.5 - cy) / planet_radius;
            const double r = std::hypot(dx, dy);
            double a = 0;
            Color c = rim;
            if (r <= 1) {
                const double nz = std::sqrt(1 - r * r);
                const double light = dx * lx + dy * ly + nz * lz;
                const double shade = 1 - smoothstep(-0.35, 0.35, light);
                const double edge = std::pow(r, 6) * smoothstep(-0.2, 0.6, light);
                // Whichever is stronger here: the night side or the lit edge.
                const bool dark = shade * 0.8 > edge * 0.8;
                a = dark ? shade * 0.8 : edge * 0.8;
                c = dark ? night : mix(rim, white, 0.3);
            } else {
                const double out = (r - 1) * planet_radius;  // pixels beyond the surface
                const double side = 0.35 + 0.65 * smoothstep(-0.6, 0.8, (dx * lx + dy * ly) / r);
                a = std::exp(-out / 7) * 0.75 * side;
            }
            pm.pixels[static_cast<std::size_t>(py * pm.width + px)] = rgba(c.r, c.g, c.b, std::clamp(a, 0.0, 1.0));
        }
    }
}

// ---- the menu ship: the player's ship at hero size

constexpr int menuship_size = 120;

void paint_menuship(Pixmap& pm, int frame) {
    Painter p(pm);
    const double m = menuship_size / 2.0, s = 2.6;
    const Color c = frame == 0 ? palette::ship_chain : palette::ship;
    auto at = [&](double x, double y) { return Vec2{m + x * s, m + y * s}; };
    p.halo({m, m}, 46, c, 0.16);
    p.halo(at(-6, 0), 14, mix(c, white, 0.4), 0.35);  // the engine's glow in the notch
    p.stroke({at(15, 0), at(-11, -11), at(-5, 0), at(-11, 11)}, true, c, 3.4, 7);
    p.stroke({at(9, 0), at(-3, -3.2), at(-1, 0), at(-3, 3.2)}, true, mix(c, white, 0.35), 1.6, 2.5, 0.8);
    p.disc(at(1.5, 0), 3, mix(c, palette::hot, 0.75));
}

// ---- the logo

const Lettering logo_letters{48, 64, 14, 4.5, 7};
constexpr double logo_pad = 20;

Color logo_color(int i) { return mix(palette::ship, Color{255, 60, 200}, i / 6.0); }

void paint_logo(Pixmap& pm, int) {
    Painter p(pm);
    const Vec2 at{logo_pad, logo_pad};
    // A wide soft bloom first, then the tubes themselves.
    draw_lettering(p, "QUORVEX", at, {48, 64, 14, 9, 14}, logo_color, 0.28);
    draw_lettering(p, "QUORVEX", at, logo_letters, logo_color);
    const double w = lettering_width("QUORVEX", logo_letters);
    const double base = logo_pad + logo_letters.cell_h + 14;
    p.stroke({{logo_pad + w * 0.18, base}, {logo_pad + w * 0.82, base}}, false, mix(palette::ship, Color{255, 60, 200}, 0.5), 1.6, 4, 0.7);
    p.disc({logo_pad + w * 0.18, base}, 2.2, palette::ship);
    p.disc({logo_pad + w * 0.82, base}, 2.2, Color{255, 60, 200});
}

std::vector<Vec2> loop_points(double rx, double ry, bool figure_eight) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 48; ++i) {
        const double t = 2 * pi * i / 48;
        pts.push_back(figure_eight ? Vec2{rx * std::sin(t), ry * std::sin(2 * t)}
                                   : Vec2{rx * std::sin(t), ry * (1 - std::cos(t))});
    }
    return pts;
}

}  // namespace

namespace sprites {

const SpriteInfo layer0{"layer0", 1, 256, 256, 0, 0, {}, paint_layer0};
const SpriteInfo layer1{"layer1", 1, 256, 256, 0, 0, {}, paint_layer1};
const SpriteInfo layer2{"layer2", 1, 256, 256, 0, 0, {}, paint_layer2};
const SpriteInfo layer3{"layer3", 1, 1024, 600, 0, 0, {}, paint_nebula};
const SpriteInfo layer4{"layer4", 1, 256, 1312, 0, 0, {}, paint_grid};
const SpriteInfo planet{"planet", 1, planet_size, planet_size, planet_size / 2.0, planet_size / 2.0, {}, paint_planet};
const SpriteInfo planetatmosphere{"planetatmosphere", 1, 256, 256, 128, 128, {}, paint_atmosphere};
const SpriteInfo menuship{"menuship", 2, menuship_size, menuship_size, menuship_size / 2.0, menuship_size / 2.0, {}, paint_menuship};
const SpriteInfo logo{"logo", 1, static_cast<int>(lettering_width("QUORVEX", logo_letters) + 2 * logo_pad), 120,
                      logo_pad, logo_pad, {}, paint_logo};

}  // namespace sprites

const Path path_float{"path_float", loop_points(9, 6, false), true};
const Path path_menuship{"path_menuship", loop_points(10, 7, true), true};

}  // namespace quorvex
