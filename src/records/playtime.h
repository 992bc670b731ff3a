#pragma once
// Play time: a counter that lives as long as the program and keeps the total in the save
// file, and the days-hours-minutes-seconds reading of that total that the stats page shows.
#include <string>

#include "core/world.h"

namespace quorvex {

// The units of play time, in frames at 30 per second.
inline constexpr double frames_per_second = 30;
inline constexpr double frames_per_minute = 1800;
inline constexpr double frames_per_hour = 108000;
inline constexpr double frames_per_day = 2592000;

struct PlayTimeSplit {
    Num days = 0, hours = 0, minutes = 0, seconds = 0;
};

// Whole days, then whole hours of the rest, and so on; frames short of a second are dropped.
[[nodiscard]] PlayTimeSplit split_playtime(Num playtime);
// "1d 0h 0m 1s", "3m 12s", "0s": from the largest unit that is not 0, without separators.
[[nodiscard]] std::string playtime_text(const PlayTimeSplit& t);

// Created once, on the boot screen, and carried through every screen after it: it counts
// every frame the program runs and stores the total every 31 frames, so a program that ends
// between two writes loses at most 30 frames.
class playtimecounter final : public Instance {
public:
    static constexpr int write_every = 31;  // frames

    void create() override;
    void step() override;

    Num savecount = 0;  // frames since the last write
};

// "TOP SCORE: " and the stored Endless best, read afresh at every draw.
class statsdisplay final : public Instance {
public:
    void draw(Canvas& canvas) const override;
};

}  // namespace quorvex
