#include "app/frame_stats.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <utility>

namespace quorvex {

namespace {

using Clock = FrameStats::Clock;

// As near the start of the program as its own code gets: the first thing it does,
// before main, is build its globals.
const Clock::time_point program_start = Clock::now();

std::int64_t ns(Clock::duration d) { return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count(); }

// The value at fraction q of the sorted times (nearest rank), in microseconds.
double percentile_us(std::vector<std::int64_t> v, double q) {
    if (v.empty()) return 0;
    const auto rank = static_cast<std::size_t>(std::max(1.0, q * static_cast<double>(v.size()) + 0.999999)) - 1;
    const auto at = v.begin() + static_cast<std::ptrdiff_t>(std::min(rank, v.size() - 1));
    std::nth_element(v.begin(), at, v.end());
    return static_cast<double>(*at) / 1000.0;
}

// The processor time this thread has used.
std::chrono::nanoseconds thread_cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The most memory the process held at once (its high-water resident size), in MiB.
double peak_memory_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

}  // namespace

void FrameStats::frame_begins(Screen screen) {
    // A frame simulated but never shown (the loop catching up) is judged on its own work.
    if (!last_counted_) finished(last_wall_, last_cpu_);
    entering_ = screen_ != screen;
    screen_ = screen;
    wall_start_ = Clock::now();
    cpu_start_ = thread_cpu_now();
}

void FrameStats::frame_ends(Clock::duration draw) {
    last_wall_ = Clock::now() - wall_start_;
    last_cpu_ = thread_cpu_now() - cpu_start_;
    last_counted_ = false;
    sim_.push_back(ns(last_wall_ - draw));
    draw_.push_back(ns(draw));
}

void FrameStats::present_begins() {
    wall_start_ = Clock::now();
    cpu_start_ = thread_cpu_now();
}

void FrameStats::present_ends(Clock::time_point due, bool menu) {
    const Clock::time_point shown = Clock::now();
    const Clock::duration present = shown - wall_start_;
    const std::chrono::nanoseconds present_cpu = thread_cpu_now() - cpu_start_;
    ++shown_;
    if (!draw_.empty()) draw_.back() += ns(present);
    // Up to the first menu frame shown the game is starting: that time is the boot's figure.
    if (!started()) {
        last_counted_ = true;
        if (menu) {
            first_menu_ns_ = ns(shown - program_start);
            started_at_ = shown;
            boot_frames_ = sim_.size();
            sim_.clear();
            draw_.clear();
            shown_ = 0;
        }
        return;
    }
    if (!last_counted_) finished(last_wall_ + present, last_cpu_ + present_cpu);
    // A frame that fell due while the first menu frame was being made waited on the start.
    const Clock::duration lateness = shown - std::max(due, started_at_);
    if (lateness > period) ++late_;
    worst_late_ = std::max(worst_late_, lateness);
}

void FrameStats::finished(Clock::duration wall, std::chrono::nanoseconds cpu) {
    last_counted_ = true;
    if (!started()) return;
    if (wall > period) ++overran_;
    if (cpu > period && entering_) {
        ++overran_entering_;
    } else if (cpu > period) {
        ++overran_cpu_;
        if (heavy_.size() < 10) heavy_.push_back({sim_.size(), ns(cpu)});
    }
}

void FrameStats::print(std::FILE* out) const {
    std::fprintf(out,
                 "frame stats: frames %llu shown %llu late %llu overran %llu overran-cpu %llu overran-entering %llu "
                 "worst-late-ms %.1f\n",
                 static_cast<unsigned long long>(sim_.size()), static_cast<unsigned long long>(shown_),
                 static_cast<unsigned long long>(late_), static_cast<unsigned long long>(overran_),
                 static_cast<unsigned long long>(overran_cpu_), static_cast<unsigned long long>(overran_entering_),
                 static_cast<double>(ns(worst_late_)) / 1e6);
    std::fprintf(out, "frame stats: simulation-us p50 %.1f p99 %.1f max %.1f\n", percentile_us(sim_, 0.5),
                 percentile_us(sim_, 0.99), percentile_us(sim_, 1));
    std::fprintf(out, "frame stats: draw-us p50 %.1f p99 %.1f max %.1f\n", percentile_us(draw_, 0.5),
                 percentile_us(draw_, 0.99), percentile_us(draw_, 1));
    if (!heavy_.empty()) {
        std::fprintf(out, "frame stats: overran-cpu-frames");
        for (const auto& [frame, cpu] : heavy_) std::fprintf(out, " %llu:%.1fms", static_cast<unsigned long long>(frame), static_cast<double>(cpu) / 1e6);
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "frame stats: boot-ms %.1f boot-frames %llu peak-memory-mb %.1f\n",
                 first_menu_ns_ < 0 ? -1.0 : static_cast<double>(first_menu_ns_) / 1e6,
                 static_cast<unsigned long long>(boot_frames_), peak_memory_mb());
    std::fflush(out);
}

void ClockedCanvas::begin_frame(const ViewRect& view) {
    start_ = Clock::now();
    c_.begin_frame(view);
}

void ClockedCanvas::end_frame() {
    c_.end_frame();
    drawn_ += Clock::now() - start_;
}

Clock::duration ClockedCanvas::take() { return std::exchange(drawn_, Clock::duration{}); }

bool frame_stats_wanted_by_environment() {
    const char* v = std::getenv("QUORVEX_FRAME_STATS");
    return v && *v && std::strcmp(v, "0") != 0;
}

}  // namespace quorvex
