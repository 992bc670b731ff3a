#include "core/numbers.h"

#include "core/exact_math.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace quorvex {

namespace {
constexpr double deg = std::numbers::pi / 180.0;
}


Num round_fixed(Num value, int places) {
    const double scale = exact::pow10(places);
    return Num(std::nearbyint(value.raw() * scale) / scale);
}

std::string to_text(Num v) {
    char buf[64];
    if (v == round_even(v)) {
        std::snprintf(buf, sizeof buf, "%.0f", round_even(v).raw() + 0.0);  // + 0.0 drops -0
    } else {
        std::snprintf(buf, sizeof buf, "%.2f", v.raw());
    }
    return buf;
}

std::string delimit(const std::string& text) {
    // Only the digits before the decimal point are grouped, and a sign stays in front:
    // "1234.50" reads "1,234.50" and "-1234" reads "-1,234".
    const std::size_t sign = (!text.empty() && text[0] == '-') ? 1 : 0;
    const std::size_t point = std::min(text.find('.'), text.size());
    std::string out = text.substr(0, sign);
    const std::size_t digits = point - sign;
    for (std::size_t i = 0; i < digits; ++i) {
        if (i > 0 && (digits - i) % 3 == 0) out.push_back(',');
        out.push_back(text[sign + i]);
    }
    out += text.substr(point);
    return out;
}

Num fmod_num(Num a, Num b) { return Num(std::fmod(a.raw(), b.raw())); }

Num angle_difference(Num a, Num b) {
    return fmod_num(fmod_num(a - b, 360) + 540, 360) - 180;
}

Num wrap_angle_slow(Num degrees) {
    double d = std::fmod(degrees.raw(), 360.0);
    if (d < 0) d += 360.0;
    if (d >= 360.0) d -= 360.0;
    return Num(d);
}

Num point_direction(Num x1, Num y1, Num x2, Num y2) {
    const double dx = (x2 - x1).raw();
    const double dy = (y2 - y1).raw();
    if (dx == 0.0 && dy == 0.0) return Num(0);
    return wrap_angle(Num(exact::atan2(-dy, dx) / deg));
}

namespace {

// The tangents of the half degrees 0.5, 1.5, ... 44.5, and for each 1/256 of the range of a
// tangent in [0, 1] how many of them lie below it.
struct HalfDegrees {
    static constexpr int count = 45;
    static constexpr int buckets = 256;
    std::array<double, count + 1> tangent{};
    std::array<std::uint8_t, buckets + 1> below{};
    HalfDegrees() {
        for (int k = 0; k < count; ++k) tangent[static_cast<std::size_t>(k)] = exact::tan((k + 0.5) * deg);
        tangent[count] = 2.0;  // past every tangent asked about
        for (int b = 0; b <= buckets; ++b) {
            std::uint8_t n = 0;
            while (n < count && tangent[n] < static_cast<double>(b) / buckets) ++n;
            below[static_cast<std::size_t>(b)] = n;
        }
    }
    // The whole degrees nearest atan(t), for t in [0, 1]; -1 where t lies too close to a
    // boundary for the rounding of the exact angle to be sure. The margin is a millionth
    // of a degree or more, the exact angle's own error a ten-millionth of that.
    [[nodiscard]] int nearest(double t) const {
        std::size_t k = below[static_cast<std::size_t>(t * buckets)];
        if (tangent[k] < t) ++k;
        constexpr double margin = 1e-8;
        if (tangent[k] - t < margin * t) return -1;
        if (k > 0 && t - tangent[k - 1] < margin * t) return -1;
        return static_cast<int>(k);
    }
};

}  // namespace

Num whole_direction(Num x1, Num y1, Num x2, Num y2) {
    static const HalfDegrees half;
    const double ux = (x2 - x1).raw();
    const double uy = -(y2 - y1).raw();
    const double ax = std::fabs(ux), ay = std::fabs(uy);
    // Zeros (their signs), the axes, the far and the not finite are point_direction's.
    if (ax > 0 && ay > 0 && ax < 0x1p500 && ay < 0x1p500 && ax > 0x1p-500 && ay > 0x1p-500) {
        // The angle from the x axis within the quadrant, in whole degrees.
        const int k = half.nearest(ay <= ax ? ay / ax : ax / ay);
        if (k >= 0) {
            const int a = ay <= ax ? k : 90 - k;
            // Just below the x axis, 360 and 0 are both possible: point_direction's.
            if (ux > 0 && uy > 0) return Num(a);
            if (ux < 0 && uy > 0) return Num(180 - a);
            if (ux < 0) return Num(180 + a);
            if (a > 0) return Num(360 - a);
        }
    }
    return round_even(point_direction(x1, y1, x2, y2));
}


Num lengthdir_x(Num length, Num direction) { return Num(length.raw() * exact::cos(direction.raw() * deg)); }
Num lengthdir_y(Num length, Num direction) { return Num(-length.raw() * exact::sin(direction.raw() * deg)); }

double length_far(double x, double y) { return exact::hypot(x, y); }

Num clamp_num(Num v, Num lo, Num hi) {
    if (v.raw() < lo.raw()) return lo;
    if (v.raw() > hi.raw()) return hi;
    return v;
}
Num abs_num(Num v) { return Num(std::fabs(v.raw())); }
Num min_num(Num a, Num b) { return a.raw() < b.raw() ? a : b; }
Num max_num(Num a, Num b) { return a.raw() > b.raw() ? a : b; }

}  // namespace quorvex
