/*
 * Measures a polyline once at construction, storing the running distance at each point, so that a
 * later lookup can binary-search those distances and interpolate within one segment.
 */
#include "core/path.h"

#include <algorithm>
#include <cmath>

#include "core/numbers.h"

namespace quorvex {

Path::Path(std::string name, std::vector<Vec2> points, bool closed)
    : name_(std::move(name)), points_(std::move(points)) {
    // Keeps front() valid here and in at().
    if (points_.empty()) points_.push_back({0, 0});
    if (closed) points_.push_back(points_.front());
    cumulative_.push_back(0);
    for (std::size_t i = 1; i < points_.size(); ++i) {
        length_ += length_of(points_[i].x - points_[i - 1].x, points_[i].y - points_[i - 1].y);
        cumulative_.push_back(length_);
    }
}

Vec2 Path::at(double fraction) const {
    const Vec2 origin = points_.front();
    // With a single point, i below would be 0 and i - 1 would wrap.
    if (length_ <= 0) return {0, 0};
    const double target = std::clamp(fraction, 0.0, 1.0) * length_;
    // Distances 0, 10, 20 and fraction 0.75 give target 15, so i = 2 and t = 0.5; fraction 1 finds
    // the end, which the min pulls back to the last point.
    const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), target);
    const std::size_t i = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - cumulative_.begin(), 1)),
        points_.size() - 1);
    const double seg = cumulative_[i] - cumulative_[i - 1];
    const double t = seg > 0 ? (target - cumulative_[i - 1]) / seg : 0;
    return {points_[i - 1].x + (points_[i].x - points_[i - 1].x) * t - origin.x,
            points_[i - 1].y + (points_[i].y - points_[i - 1].y) * t - origin.y};
}

}  // namespace quorvex
