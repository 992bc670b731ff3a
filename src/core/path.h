#pragma once
// A path: a list of points that an instance follows at a speed, relative to the point at
// which it started, and from the start again when it reaches the end.
#include <string>
#include <vector>

#include "platform/sprite.h"

namespace quorvex {

class Path {
public:
    Path(std::string name, std::vector<Vec2> points, bool closed);

    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] double length() const { return length_; }
    // The point at a fraction 0..1 of the way along, relative to the first point.
    [[nodiscard]] Vec2 at(double fraction) const;
    [[nodiscard]] const std::vector<Vec2>& points() const { return points_; }

private:
    std::string name_;
    std::vector<Vec2> points_;
    std::vector<double> cumulative_;
    double length_ = 0;
};

}  // namespace quorvex
