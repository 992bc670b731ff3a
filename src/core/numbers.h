#pragma once
// The shared helpers on game numbers: rounding, text, angles and distances.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "core/num.h"

namespace quorvex {

// Nearest whole number, an exact half going to the even neighbour (2.5 -> 2, 3.5 -> 4), as
// the library's nearbyint gives it in the default rounding mode: added to 2^52 the number
// keeps no fraction, so the sum is rounded to a whole number, half to even, and taking 2^52
// away again is exact. Every hazard and pickup rounds several numbers a frame.
inline Num round_even(Num v) {
    const double a = std::fabs(v.raw());
    if (!(a < 0x1p52)) return v;  // whole already, or not a number
    return Num(std::copysign((a + 0x1p52) - 0x1p52, v.raw()));
}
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
// round_even(point_direction(...)), bit for bit, for the headings that are rounded to whole
// degrees as soon as they are taken: told from a table of the half-degree boundaries, with
// the exact arc tangent only where a boundary is too close to call.
Num whole_direction(Num x1, Num y1, Num x2, Num y2);
// sqrt(x^2 + y^2), bit for bit what glibc's hypot gives (its square root of the sum
// corrected by the rounding error, after Borges), on every machine, worked out inline: a swarm measures
// hundreds of these a frame, and the saved runs were played with exactly these lengths.
// Far outside the game's numbers (huge, tiny, not finite) it is length_far.
double length_far(double x, double y);
inline double length_of(double x, double y) {
    double ax = std::fabs(x), ay = std::fabs(y);
    if (ay > ax) std::swap(ax, ay);
    constexpr double large = 0x1p+511, tiny = 0x1p-459, eps = 0x1p-54;
    if (!(ax <= large) || !(ay >= tiny) || ax * eps >= ay) return length_far(x, y);
    const double h = std::sqrt(ax * ax + ay * ay);
    // Both corrections are worked out and the one that applies is picked by its bits: which
    // applies follows the ratio of the legs, anyone's guess in a swarm, and a wrongly guessed
    // branch costs more than the other sum. The same operations as choosing first, so the
    // same result.
    const double dn = h - ay;
    const double by_near = ax * (2.0 * dn - ax) + (dn - 2.0 * (ax - ay)) * dn;
    const double df = h - ax;
    const double by_far = 2.0 * df * (ax - 2.0 * ay) + ((4.0 * df - ay) * ay + df * df);
    const std::uint64_t pick = std::uint64_t{0} - static_cast<std::uint64_t>(h <= 2.0 * ay);
    const double t = std::bit_cast<double>((std::bit_cast<std::uint64_t>(by_near) & pick) |
                                           (std::bit_cast<std::uint64_t>(by_far) & ~pick));
    return h - t / (2.0 * h);
}
// Every hazard measures its distance to the ship every frame: inline, so the work around
// the call goes on while the square root is taken.
inline Num point_distance(Num x1, Num y1, Num x2, Num y2) {
    return Num(length_of((x2 - x1).raw(), (y2 - y1).raw()));
}
Num lengthdir_x(Num length, Num direction);
Num lengthdir_y(Num length, Num direction);
// An angle brought into [0, 360).
// The turns the quick cases of wrap_angle do not cover.
Num wrap_angle_slow(Num degrees);
inline Num wrap_angle(Num degrees) {
    // Nearly every angle is already in range or one turn out, where fmod would give the
    // same bits (the subtraction is exact): every hazard turns a few times a frame.
    const double d = degrees.raw();
    if (d >= 0.0 && d < 360.0) return Num(d);
    if (d >= 360.0 && d < 720.0) return Num(d - 360.0);
    return wrap_angle_slow(degrees);
}
// Floating-point remainder that keeps the sign of its left operand.
Num fmod_num(Num a, Num b);
Num clamp_num(Num v, Num lo, Num hi);
Num abs_num(Num v);
Num min_num(Num a, Num b);
Num max_num(Num a, Num b);

}  // namespace quorvex
