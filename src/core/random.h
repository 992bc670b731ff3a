#pragma once
// The game's one source of chance. Seeded from the clock at boot so that the spawn walk
// differs from one start of the program to the next; tests seed it to replay a run.
#include <cstdint>
#include <random>

#include "core/num.h"

namespace quorvex {

class Random {
public:
    void seed(std::uint64_t s) { engine_.seed(s); }
    void seed_from_clock();
    // A uniform draw from [0, max).
    Num uniform(Num max) {
        // 53 random bits -> [0, 1) exactly as the engine gives them, the same on every build.
        const double unit = static_cast<double>(engine_() >> 11) * 0x1.0p-53;
        return Num(unit * max.raw());
    }
    // A whole number from 0 to max, both ends included.
    int whole(int max) { return static_cast<int>(uniform(max + 1).raw()); }

private:
    std::mt19937_64 engine_{1};
};

}  // namespace quorvex
