/*
 * Reads and writes one frame as five number lines. The reader and the writer must keep the same
 * field order, since the lines carry no names.
 */
#include "shared/replay_record.h"

#include <cmath>

namespace quorvex {

namespace {

// NaN fails the first test, and a fraction such as 2.5 differs from its floor, 2.
bool whole_between(Num v, double lo, double hi) {
    const double d = v.raw();
    return std::isfinite(d) && d == std::floor(d) && d >= lo && d <= hi;
}

}  // namespace

bool ReplayRecord::plausible() const {
    return std::isfinite(image_angle.raw()) && std::isfinite(direction.raw()) &&
           std::isfinite(speed.raw()) && whole_between(stepx, 1, 100) && whole_between(stepy, 1, 99);
}

ReplayRead read_replay_record(TextReader* file) {
    if (!file) return {};
    ReplayRecord r;
    r.image_angle = file->read_number_line();
    r.direction = file->read_number_line();
    r.speed = file->read_number_line();
    r.stepx = file->read_number_line();
    r.stepy = file->read_number_line();
    // The walk never makes a 0: one read where it stands is the end of the recorded run.
    if (r.stepx.raw() == 0) return {};
    // Comes after the test for 0, which lies outside 1 to 100 and would otherwise turn a normal
    // end into a refusal. A 0 in `stepy` alone is refused.
    if (!r.plausible()) return {{}, ReplayRead::Outcome::refused};
    return {r, ReplayRead::Outcome::taken};
}

void write_replay_record(TextWriter& file, const ReplayRecord& r) {
    file.write_number_line(r.image_angle.raw());
    file.write_number_line(r.direction.raw());
    file.write_number_line(r.speed.raw());
    file.write_number_line(r.stepx.raw());
    file.write_number_line(r.stepy.raw());
}

}  // namespace quorvex
