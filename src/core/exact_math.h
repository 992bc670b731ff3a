#pragma once
// The functions of angles that the game's rules use, each giving the same bits on every
// machine: the exact value rounded to the nearest double (short of inputs whose exact value
// lies within about 2^-98 of half-way between two doubles). A run replayed on another
// computer, with another C library, unfolds exactly as it was played.
namespace quorvex::exact {

double sin(double x);
double cos(double x);
double tan(double x);
double atan2(double y, double x);
// sqrt(x^2 + y^2); below 2^-1022 rounded twice.
double hypot(double x, double y);
// 10^n, exact up to 10^22.
double pow10(int n);

}  // namespace quorvex::exact
