/*
 * Seeds the engine from the steady and system clock counts, combined by exclusive or.
 */
#include "core/random.h"

#include <chrono>

namespace quorvex {

void Random::seed_from_clock() {
    seed(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
         static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

}  // namespace quorvex
