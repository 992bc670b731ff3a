#pragma once
// Game numbers. Every value the game compares is a double, and two values that differ by
// less than 0.00001 are the same value: a speed of 3.0000001 is a speed of 3. Putting the
// tolerance in the type means no comparison can forget it. `raw()` is the door out to
// <cmath> and to the platform.
#include <cmath>
#include <cstdint>
#include <ostream>

namespace quorvex {

class Num {
public:
    static constexpr double tolerance = 0.00001;

    constexpr Num() = default;
    constexpr Num(double v) : v_(v) {}  // NOLINT: game numbers mix freely with literals

    [[nodiscard]] constexpr double raw() const { return v_; }
    [[nodiscard]] int whole() const { return static_cast<int>(std::lround(v_)); }

    constexpr Num& operator+=(Num o) { v_ += o.v_; return *this; }
    constexpr Num& operator-=(Num o) { v_ -= o.v_; return *this; }
    constexpr Num& operator*=(Num o) { v_ *= o.v_; return *this; }
    constexpr Num& operator/=(Num o) { v_ /= o.v_; return *this; }
    constexpr Num operator-() const { return Num(-v_); }

    // Flags are 0 and 1; anything other than 0 counts as set.
    [[nodiscard]] constexpr bool on() const;

private:
    double v_ = 0;
};

// Free functions rather than friends, so that anything that converts to a Num (the
// instance's wrapped `direction`) takes part in the same arithmetic and comparisons.
constexpr Num operator+(Num a, Num b) { return Num(a.raw() + b.raw()); }
constexpr Num operator-(Num a, Num b) { return Num(a.raw() - b.raw()); }
constexpr Num operator*(Num a, Num b) { return Num(a.raw() * b.raw()); }
constexpr Num operator/(Num a, Num b) { return Num(a.raw() / b.raw()); }

constexpr bool operator==(Num a, Num b) {
    const double d = a.raw() > b.raw() ? a.raw() - b.raw() : b.raw() - a.raw();
    return d < Num::tolerance;
}
constexpr bool operator!=(Num a, Num b) { return !(a == b); }
constexpr bool operator<(Num a, Num b) { return a.raw() < b.raw() && !(a == b); }
constexpr bool operator>(Num a, Num b) { return a.raw() > b.raw() && !(a == b); }
constexpr bool operator<=(Num a, Num b) { return a.raw() < b.raw() || a == b; }
constexpr bool operator>=(Num a, Num b) { return a.raw() > b.raw() || a == b; }

constexpr bool Num::on() const { return !(*this == Num(0)); }

inline std::ostream& operator<<(std::ostream& os, Num n) { return os << n.raw(); }

}  // namespace quorvex
