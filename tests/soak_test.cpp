// A long random game across every screen, with memory checked flat. In the suite it is
// short; QUORVEX_SOAK_FRAMES=1000000 makes it the long soak (run it in the sanitizer build).
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "random_player.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEX_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUORVEX_ASAN 1
#endif
#ifdef QUORVEX_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace quorvex::testing {
namespace {

// Bytes the program holds on the heap now (not what the allocator keeps in reserve).
std::size_t live_heap_bytes() {
#ifdef QUORVEX_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

long soak_frames() {
    const char* env = std::getenv("QUORVEX_SOAK_FRAMES");
    return env ? std::max(1L, std::atol(env)) : 60000;
}

TEST(Soak, RandomInputAcrossEveryScreenKeepsMemoryFlat) {
    const long frames = soak_frames();
    Harness h;
    h.boot();
    std::set<Screen> seen;
    std::size_t most_instances = 0;
    // The heap at the start of each menu visit once every screen has been seen once: a
    // leak that grows with play time shows as a rise from the first such sample to the last.
    std::size_t first_sample = 0, last_sample = 0, samples = 0;
    Screen shown = h.world.screen();
    play_randomly(h, 20261223, frames, [&](long) {
        const Screen s = h.world.screen();
        seen.insert(s);
        most_instances = std::max(most_instances, h.world.instances().size());
        h.audio.log.clear();  // the test double's log, not the game's memory
        if (s != shown && s == Screen::menu && seen.size() == static_cast<std::size_t>(Screen::count)) {
            last_sample = live_heap_bytes();
            if (samples++ == 0) first_sample = last_sample;
        }
        shown = s;
    });
    std::printf("soak: %ld frames, %zu screens seen, at most %zu instances, heap %zu -> %zu bytes over %zu menu visits\n",
                frames, seen.size(), most_instances, first_sample, last_sample, samples);
    RecordProperty("frames", static_cast<int>(frames));
    // The jumps alone reach every screen within about 25,000 frames.
    if (frames >= 60000) {
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(Screen::count));
        EXPECT_GE(samples, 2u);
    }
    EXPECT_LT(most_instances, 20000u);
    EXPECT_LT(last_sample, first_sample + (std::size_t{8} << 20));
}

}  // namespace
}  // namespace quorvex::testing
