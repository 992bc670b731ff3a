#pragma once
// The shared helpers on game numbers: rounding, text, angles and distances.
#include <string>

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
