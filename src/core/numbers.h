#pragma once
// The shared helpers on game numbers: rounding, text, angles and distances.
#include <cmath>
#include <string>
#include <utility>

#include "core/num.h"

namespace quorvex {

// Nearest whole number, an exact half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
Num round_even(Num v);
// round(value x 10^places) / 10^places with the rounding above.
Num round_fixed(Num value, int places);
// Whole numbers show no decimals, others show two (52.5 -> "52.50").
std::string to_text(Num v);
// Commas between groups of three characters of the number's text, counted from the right.
std::string delimit(const std::string& text);
inline std::string delimit(Num v) { return delimit(to_text(v)); }
// Signed difference a - b in degrees, in [-180, 180).
Num angle_difference(Num a, Num b);
// Degrees counter-clockwise with y growing downward.
Num point_direction(Num x1, Num y1, Num x2, Num y2);
Num point_distance(Num x1, Num y1, Num x2, Num y2);
// sqrt(x^2 + y^2), bit for bit what glibc's hypot gives (its square root of the sum
// corrected by the rounding error, after Borges), worked out inline: a swarm measures
// hundreds of these a frame, and the saved runs were played with exactly these lengths.
// Far outside the game's numbers (huge, tiny, not finite) it is the library's own.
inline double length_of(double x, double y) {
    double ax = std::fabs(x), ay = std::fabs(y);
    if (ay > ax) std::swap(ax, ay);
    constexpr double large = 0x1p+511, tiny = 0x1p-459, eps = 0x1p-54;
    if (!(ax <= large) || !(ay >= tiny) || ax * eps >= ay) return std::hypot(x, y);
    const double h = std::sqrt(ax * ax + ay * ay);
    double t1, t2;
    if (h <= 2.0 * ay) {
        const double delta = h - ay;
        t1 = ax * (2.0 * delta - ax);
        t2 = (delta - 2.0 * (ax - ay)) * delta;
    } else {
        const double delta = h - ax;
        t1 = 2.0 * delta * (ax - 2.0 * ay);
        t2 = (4.0 * delta - ay) * ay + delta * delta;
    }
    return h - (t1 + t2) / (2.0 * h);
}
Num lengthdir_x(Num length, Num direction);
Num lengthdir_y(Num length, Num direction);
// An angle brought into [0, 360).
Num wrap_angle(Num degrees);
// Floating-point remainder that keeps the sign of its left operand.
Num fmod_num(Num a, Num b);
Num clamp_num(Num v, Num lo, Num hi);
Num abs_num(Num v);
Num min_num(Num a, Num b);
Num max_num(Num a, Num b);

}  // namespace quorvex
