/*
 * Times each frame's work and showing, and prints the totals and the slow frames. The expected
 * order is input_begins() if there is input, frame_begins(), frame_ends(), then present_begins()
 * and present_ends() if the frame is shown. finished() tallies a frame once, with last_counted_
 * telling whether that is done. The clocked canvas, storage and audio pass calls on and gather
 * their time, which take_parts() moves into the FrameParts given to frame_ends(). Frames up to the
 * first menu frame shown count as the start and are kept out of the tallies.
 */
#include "app/frame_stats.h"

#include "platform/sprite.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <fstream>
#include <string>
#include <utility>

namespace quorvex {

namespace {

using Clock = FrameStats::Clock;

// As near the start of the program as its own code gets: the first thing it does,
// before main, is build its globals.
const Clock::time_point started_at = Clock::now();

std::int64_t ns(Clock::duration d) { return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count(); }

// The value at fraction q of the sorted times (nearest rank), in microseconds.
double percentile_us(std::vector<std::int64_t> v, double q) {
    // The vector is a copy because nth_element reorders it, while the caller's keeps the order of
    // the frames.
    if (v.empty()) return 0;
    // Adding just under one and cutting off rounds up, yet leaves a whole number alone. For ten
    // times, q 0.5 gives 5.999999, so rank 5 and index 4; q 0.99 gives 10.899999, so index 9, the
    // largest. The floor of 1 keeps the subtraction from wrapping below zero.
    const auto rank = static_cast<std::size_t>(std::max(1.0, q * static_cast<double>(v.size()) + 0.999999)) - 1;
    const auto at = v.begin() + static_cast<std::ptrdiff_t>(std::min(rank, v.size() - 1));
    std::nth_element(v.begin(), at, v.end());
    return static_cast<double>(*at) / 1000.0;
}

class RealClock final : public FrameClock {
public:
    [[nodiscard]] Clock::time_point now() const override { return Clock::now(); }
    // The processor time this thread has used.
    [[nodiscard]] std::chrono::nanoseconds thread_cpu() const override {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }
    // The global set before main, not the member started_at_, which is when the first menu frame
    // was shown.
    [[nodiscard]] Clock::time_point program_start() const override { return started_at; }
};

// What the system has counted for this thread so far.
FrameStats::Usage thread_usage() {
    // Counts the calling thread alone, as thread_cpu() does, so both ends of a measurement must be
    // taken on the same thread.
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    // Seconds and microseconds become nanoseconds: 2 s and 5 us give 2,000,005,000. Page faults
    // with and without disk reads are added together. A voluntary switch is the thread giving up
    // the processor to wait, an involuntary one the system taking it away.
    return {static_cast<std::int64_t>(u.ru_stime.tv_sec) * 1'000'000'000 + static_cast<std::int64_t>(u.ru_stime.tv_usec) * 1000,
            static_cast<std::int64_t>(u.ru_minflt + u.ru_majflt), static_cast<std::int64_t>(u.ru_nvcsw),
            static_cast<std::int64_t>(u.ru_nivcsw)};
}

// The most memory the process held at once (its high-water resident size), in MiB.
double peak_memory_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The line gives kilobytes after its label: strtod skips the blanks and stops at the unit, so
    // 204800 kB becomes 200. Without such a line the answer is 0.
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

}  // namespace

const FrameClock& FrameClock::real() {
    static const RealClock clock;
    return clock;
}

void SlowestCall::offer(std::string_view kind, std::string_view name, Clock::duration d) {
    // A tie keeps the earlier call, and the text is built only for a new slowest one.
    if (d <= took) return;
    took = d;
    what.assign(kind);
    if (!name.empty()) what.append(" ").append(name);
}

void FrameStats::input_begins() {
    // The last frame was never shown, so it is closed on its own times. This must come before
    // anything is overwritten, since finished() still reads that frame's start, screen and parts.
    if (!last_counted_) finished(last_wall_, last_cpu_, last_usage_);
    input_began_ = true;
    wall_start_ = clock_.now();
    cpu_start_ = clock_.thread_cpu();
    usage_start_ = thread_usage();
}

void FrameStats::frame_begins(Screen screen) {
    // A frame simulated but never shown (the loop catching up) is judged on its own work.
    if (!last_counted_) finished(last_wall_, last_cpu_, last_usage_);
    // Set after the last frame is closed, because finished() reads entering_ and screen_ for that
    // one.
    entering_ = screen_ != screen;
    screen_ = screen;
    sim_start_ = clock_.now();
    // With input first, the wall and processor times run from input_begins(). When several frames
    // are simulated in a row after one input, the first alone carries it and the others start
    // here.
    if (!std::exchange(input_began_, false)) {
        wall_start_ = sim_start_;
        cpu_start_ = clock_.thread_cpu();
        usage_start_ = thread_usage();
    }
}

void FrameStats::frame_ends(Clock::duration draw, FrameParts parts) {
    sim_end_ = clock_.now();
    last_wall_ = sim_end_ - wall_start_;
    last_cpu_ = clock_.thread_cpu() - cpu_start_;
    last_usage_ = thread_usage() - usage_start_;
    // Leaves the frame open: present_ends() closes it with its showing added, or the next
    // input_begins() or frame_begins() closes it without.
    last_counted_ = false;
    // Runs from frame_begins() to here, so it includes any drawing done between them. The size of
    // sim_ after this push is the frame's number in the reports, counted from 1 after the start.
    sim_.push_back(ns(sim_end_ - sim_start_));
    draw_.push_back(ns(draw));
    draw_ns_ = draw;
    parts_ = std::move(parts);
}

void FrameStats::present_begins() {
    present_start_ = clock_.now();
    present_cpu_start_ = clock_.thread_cpu();
    present_usage_start_ = thread_usage();
}

void FrameStats::present_ends(Clock::time_point due, bool menu) {
    const Clock::time_point shown = clock_.now();
    const Clock::duration present = shown - present_start_;
    const std::chrono::nanoseconds present_cpu = clock_.thread_cpu() - present_cpu_start_;
    const Usage present_usage = thread_usage() - present_usage_start_;
    ++shown_;
    // The first frame shown has none before it, so its gap is zero.
    gap_ = last_shown_ ? shown - *last_shown_ : Clock::duration{};
    last_shown_ = shown;
    // The printed draw times therefore include the showing. A frame shown again adds each further
    // present to the same entry.
    if (!draw_.empty()) draw_.back() += ns(present);
    // Up to the first menu frame shown the game is starting: that time is the boot's figure.
    if (!started()) {
        // Otherwise the next input_begins() or frame_begins() would close the first menu frame as
        // if it came after the start.
        last_counted_ = true;
        if (menu) {
            first_menu_ns_ = ns(shown - clock_.program_start());
            started_at_ = shown;
            // Taken before the lists are cleared; from here the frame numbers and percentiles
            // begin again.
            boot_frames_ = sim_.size();
            sim_.clear();
            draw_.clear();
            shown_ = 0;
        }
        return;
    }
    // A frame that fell due while the first menu frame was being made waited on the start.
    const Clock::duration lateness = shown - std::max(due, started_at_);
    // Counted as late only beyond a whole period, while worst_late_ follows smaller delays too.
    if (lateness > period) ++late_;
    worst_late_ = std::max(worst_late_, lateness);
    // The present is added to the frame's own time, so a pause between frame_ends() and
    // present_begins() is in neither. A frame shown again is already counted and is not tallied
    // twice.
    if (!last_counted_)
        finished(last_wall_ + present, last_cpu_ + present_cpu, last_usage_ + present_usage, true, present, lateness);
}

// Stays until the next call, so each frame finished before then reports the same figure.
void FrameStats::woke(Clock::duration over) { woke_late_ = over; }

void FrameStats::finished(Clock::duration wall, std::chrono::nanoseconds cpu, const Usage& usage, bool shown,
                          Clock::duration present, Clock::duration late) {
    last_counted_ = true;
    // Frames of the start are marked as counted but add to no tally.
    if (!started()) return;
    // Wall time includes waiting, processor time does not: were the period 16 ms, a frame of 20 ms
    // wall and 5 ms processor time would raise overran_ alone. Heavy processor use on a screen's
    // first frame is counted apart from that of ordinary frames.
    if (wall > period) ++overran_;
    if (cpu > period && entering_) {
        ++overran_entering_;
    } else if (cpu > period) {
        ++overran_cpu_;
        // Keeps the first ten such frames, not the ten worst.
        if (heavy_.size() < 10) heavy_.push_back({sim_.size(), ns(cpu)});
    }
    // A frame that names a next screen is ranked by the time after its drawing ended, or by all
    // its time since frame_begins() if nothing was drawn.
    if (parts_.next)
        switches_.offer(parts_.draw_ended ? ns(sim_end_ - *parts_.draw_ended) : ns(sim_end_ - sim_start_), sim_.size(),
                        *screen_, parts_.next);
    if (entering_) entries_.offer(ns(wall), sim_.size(), *screen_, std::nullopt);
    // Going over in one of the three is enough, so a quick frame that was merely shown late is
    // listed too.
    if (wall <= period && cpu <= period && late <= period) return;
    // The count goes on when the list is full, so print() can say how many frames were left out.
    if (++slow_count_ > slow_kept) return;
    Slow s;
    s.frame = sim_.size();
    s.screen = *screen_;
    s.next = parts_.next;
    s.shown = shown;
    s.wall = ns(wall);
    s.cpu = cpu.count();
    // A frame never shown has no lateness or gap of its own; gap_ would still hold that of an
    // earlier present.
    s.late = s.shown ? ns(late) : 0;
    s.input = ns(parts_.input);
    // Without drawing, the rules take the whole span from frame_begins() to frame_ends().
    const Clock::time_point draw_began = parts_.draw_began.value_or(sim_end_);
    s.rules = ns(draw_began - sim_start_);
    s.draw = ns(draw_ns_);
    s.after = parts_.draw_ended ? ns(sim_end_ - *parts_.draw_ended) : 0;
    s.present = ns(present);
    s.storage = ns(parts_.storage);
    s.audio = ns(parts_.audio);
    s.woke_late = ns(woke_late_);
    s.gap = s.shown ? ns(gap_) : 0;
    // For a shown frame these counts include what the present used.
    s.system = usage.system;
    s.faults = usage.faults;
    s.waits = usage.waits;
    s.preempted = usage.preempted;
    s.slowest = parts_.slowest.what;
    s.slowest_took = ns(parts_.slowest.took);
    slow_.push_back(std::move(s));
}

void FrameStats::Worst::offer(std::int64_t d, std::uint64_t at, Screen s, std::optional<Screen> n) {
    ++count;
    // The first offer is taken whatever its length; after that only a longer one replaces it, so a
    // tie keeps the earlier frame.
    if (count > 1 && d <= ns) return;
    ns = d;
    frame = at;
    screen = s;
    next = n;
}

void FrameStats::print(std::FILE* out) const {
    std::fprintf(out,
                 "frame stats: frames %llu shown %llu late %llu overran %llu overran-cpu %llu overran-entering %llu "
                 "worst-late-ms %.1f\n",
                 static_cast<unsigned long long>(sim_.size()), static_cast<unsigned long long>(shown_),
                 static_cast<unsigned long long>(late_), static_cast<unsigned long long>(overran_),
                 static_cast<unsigned long long>(overran_cpu_), static_cast<unsigned long long>(overran_entering_),
                 static_cast<double>(ns(worst_late_)) / 1e6);
    // A fraction of 1 gives the maximum: for ten times 10.999999 is cut to 10, which is index 9.
    std::fprintf(out, "frame stats: simulation-us p50 %.1f p99 %.1f max %.1f\n", percentile_us(sim_, 0.5),
                 percentile_us(sim_, 0.99), percentile_us(sim_, 1));
    std::fprintf(out, "frame stats: draw-us p50 %.1f p99 %.1f max %.1f\n", percentile_us(draw_, 0.5),
                 percentile_us(draw_, 0.99), percentile_us(draw_, 1));
    if (!heavy_.empty()) {
        std::fprintf(out, "frame stats: overran-cpu-frames");
        for (const auto& [frame, cpu] : heavy_) std::fprintf(out, " %llu:%.1fms", static_cast<unsigned long long>(frame), static_cast<double>(cpu) / 1e6);
        std::fprintf(out, "\n");
    }
    const auto ms = [](std::int64_t v) { return static_cast<double>(v) / 1e6; };
    const auto screens_of = [](Screen screen, std::optional<Screen> next) {
        std::string screens(screen_name(screen));
        if (next) screens.append(">").append(screen_name(*next));
        return screens;
    };
    std::fprintf(out, "frame stats: switches %llu worst-after-ms %.1f at %llu %s entering %llu worst-ms %.1f at %llu %s\n",
                 static_cast<unsigned long long>(switches_.count), ms(switches_.ns),
                 static_cast<unsigned long long>(switches_.frame), screens_of(switches_.screen, switches_.next).c_str(),
                 static_cast<unsigned long long>(entries_.count), ms(entries_.ns),
                 static_cast<unsigned long long>(entries_.frame), screens_of(entries_.screen, std::nullopt).c_str());
    for (const Slow& f : slow_) {
        const std::string screens = screens_of(f.screen, f.next);
        std::fprintf(out,
                     "frame stats: slow %llu %s %s late-ms %.1f wall-ms %.1f cpu-ms %.1f system %.1f faults %lld "
                     "waits %lld preempted %lld input %.1f rules %.1f draw %.1f after %.1f present %.1f storage %.1f "
                     "audio %.1f overslept %.1f gap %.1f slowest %s %.1f\n",
                     static_cast<unsigned long long>(f.frame), screens.c_str(), f.shown ? "shown" : "unshown",
                     ms(f.late), ms(f.wall), ms(f.cpu), ms(f.system), static_cast<long long>(f.faults),
                     static_cast<long long>(f.waits), static_cast<long long>(f.preempted), ms(f.input), ms(f.rules),
                     ms(f.draw), ms(f.after),
                     ms(f.present), ms(f.storage), ms(f.audio), ms(f.woke_late), ms(f.gap),
                     f.slowest.empty() ? "-" : f.slowest.c_str(), ms(f.slowest_took));
    }
    // With 3 more slow frames counted than listed, this prints 3.
    if (slow_count_ > slow_.size())
        std::fprintf(out, "frame stats: slow-not-listed %llu\n", static_cast<unsigned long long>(slow_count_ - slow_.size()));
    // A boot time of -1 means no menu frame was ever shown. The lists were then never cleared, and
    // the figures above are those of the start.
    std::fprintf(out, "frame stats: boot-ms %.1f boot-frames %llu peak-memory-mb %.1f\n",
                 first_menu_ns_ < 0 ? -1.0 : static_cast<double>(first_menu_ns_) / 1e6,
                 static_cast<unsigned long long>(boot_frames_), peak_memory_mb());
    std::fflush(out);
}

void ClockedCanvas::begin_frame(const ViewRect& view) {
    start_ = clock_.now();
    // Keeps the first beginning since take_parts(), while start_ is set anew for each canvas
    // frame, so several in one game frame still give the true start of drawing.
    if (!began_) began_ = start_;
    clocked("begin_frame", {}, [&] { c_.begin_frame(view); });
}

void ClockedCanvas::end_frame() {
    clocked("end_frame", {}, [&] { c_.end_frame(); });
    const Clock::time_point now = clock_.now();
    // Adds up over canvas frames until take() resets it, whereas ended_ keeps the last end.
    drawn_ += now - start_;
    ended_ = now;
}

template <class F>
void ClockedCanvas::clocked(std::string_view kind, std::string_view name, F&& call) {
    // Without each_, the two clock readings around every drawing call are saved, and just the
    // whole canvas frame is timed.
    if (!each_) {
        call();
        return;
    }
    const Clock::time_point from = clock_.now();
    call();
    slowest_.offer(kind, name, clock_.now() - from);
}

void ClockedCanvas::sprite(const SpriteInfo& s, int frame, double x, double y, double xscale, double yscale,
                           double angle, Color tint, double alpha) {
    clocked("sprite", s.name, [&] { c_.sprite(s, frame, x, y, xscale, yscale, angle, tint, alpha); });
}

void ClockedCanvas::text(Font font, double x, double y, std::string_view text, Align align, Color color,
                         double alpha, double scale, double line_width) {
    clocked("text", text, [&] { c_.text(font, x, y, text, align, color, alpha, scale, line_width); });
}

double ClockedCanvas::text_width(Font font, std::string_view text) {
    double w = 0;
    // clocked() returns nothing, so the result comes out through the captured variable.
    clocked("text_width", text, [&] { w = c_.text_width(font, text); });
    return w;
}

double ClockedCanvas::text_height(Font font) {
    double h = 0;
    clocked("text_height", {}, [&] { h = c_.text_height(font); });
    return h;
}

void ClockedCanvas::layer(const LayerImage& image, double x, double y, Color tint, double alpha) {
    clocked("layer", image.name, [&] { c_.layer(image, x, y, tint, alpha); });
}

Clock::duration ClockedCanvas::take() { return std::exchange(drawn_, Clock::duration{}); }

void ClockedCanvas::take_parts(FrameParts& parts) {
    // Both are emptied as they are handed over, so a later frame that draws nothing reports no
    // drawing times.
    parts.draw_began = std::exchange(began_, std::nullopt);
    parts.draw_ended = std::exchange(ended_, std::nullopt);
    // Replaced only by a slower call, so after the canvas, storage and audio have each handed
    // over, the slowest of all three remains.
    if (slowest_.took > parts.slowest.took) parts.slowest = slowest_;
    slowest_ = {};
}

namespace {

// Runs `call`, adds its time to `spent` and offers it as the slowest.
template <class F>
auto timed(const FrameClock& clock, Clock::duration& spent, SlowestCall& slowest, std::string_view kind,
           std::string_view name, F&& call) {
    const Clock::time_point from = clock.now();
    // Counting in a destructor lets one return serve calls with and without a result: the value is
    // made first, then the time is taken. A call that throws is counted as well.
    struct Count {
        const FrameClock& clock;
        Clock::time_point from;
        Clock::duration& spent;
        SlowestCall& slowest;
        std::string_view kind, name;
        ~Count() {
            const Clock::duration d = clock.now() - from;
            spent += d;
            slowest.offer(kind, name, d);
        }
    } count{clock, from, spent, slowest, kind, name};
    return call();
}

void hand_over(Clock::duration& spent, SlowestCall& slowest, FrameParts& parts, Clock::duration FrameParts::*into) {
    // `into` picks the field to add to, storage or audio. The time is added, not assigned, and
    // `spent` goes back to zero for the next frame.
    parts.*into += std::exchange(spent, Clock::duration{});
    if (slowest.took > parts.slowest.took) parts.slowest = slowest;
    slowest = {};
}

}  // namespace

std::unique_ptr<IniDocument> ClockedStorage::open_ini(std::string_view name, const IniLayout& layout) {
    return timed(clock_, spent_, slowest_, "open_ini", name, [&] { return s_.open_ini(name, layout); });
}
bool ClockedStorage::exists(std::string_view name) const {
    return timed(clock_, spent_, slowest_, "exists", name, [&] { return s_.exists(name); });
}
std::unique_ptr<TextReader> ClockedStorage::open_read(std::string_view name) {
    // Times the opening alone: the reader is handed on as it is, so later reads through it are not
    // counted.
    return timed(clock_, spent_, slowest_, "open_read", name, [&] { return s_.open_read(name); });
}
std::unique_ptr<TextWriter> ClockedStorage::open_write(std::string_view name) {
    return timed(clock_, spent_, slowest_, "open_write", name, [&] { return s_.open_write(name); });
}
bool ClockedStorage::copy(std::string_view from, std::string_view to) {
    // Reported under the name of the target, not the source.
    return timed(clock_, spent_, slowest_, "copy", to, [&] { return s_.copy(from, to); });
}
FileBytes ClockedStorage::read_after_writes(std::string_view name, std::size_t limit) {
    // The time includes whatever the storage waits for before it returns the bytes.
    return timed(clock_, spent_, slowest_, "read_after_writes", name, [&] { return s_.read_after_writes(name, limit); });
}
bool ClockedStorage::flush() {
    return timed(clock_, spent_, slowest_, "flush", {}, [&] { return s_.flush(); });
}
void ClockedStorage::take_parts(FrameParts& parts) { hand_over(spent_, slowest_, parts, &FrameParts::storage); }

void ClockedAudio::play_music(std::string_view track, bool loop) {
    timed(clock_, spent_, slowest_, "play_music", track, [&] { a_.play_music(track, loop); });
}
void ClockedAudio::stop_music() {
    timed(clock_, spent_, slowest_, "stop_music", {}, [&] { a_.stop_music(); });
}
void ClockedAudio::pause_music() {
    timed(clock_, spent_, slowest_, "pause_music", {}, [&] { a_.pause_music(); });
}
void ClockedAudio::resume_music() {
    timed(clock_, spent_, slowest_, "resume_music", {}, [&] { a_.resume_music(); });
}
bool ClockedAudio::music_playing(std::string_view track) const {
    return timed(clock_, spent_, slowest_, "music_playing", track, [&] { return a_.music_playing(track); });
}
bool ClockedAudio::music_paused() const {
    return timed(clock_, spent_, slowest_, "music_paused", {}, [&] { return a_.music_paused(); });
}
void ClockedAudio::play_sound(std::string_view sound, int priority) {
    // Measures how long the call holds up the game's thread, not how long the sound lasts.
    timed(clock_, spent_, slowest_, "play_sound", sound, [&] { a_.play_sound(sound, priority); });
}
void ClockedAudio::take_parts(FrameParts& parts) { hand_over(spent_, slowest_, parts, &FrameParts::audio); }

bool frame_stats_wanted_by_environment() {
    const char* v = std::getenv("QUORVEX_FRAME_STATS");
    // Unset, empty and exactly "0" leave the statistics off; other values, even "no" or "00", turn
    // them on.
    return v && *v && std::strcmp(v, "0") != 0;
}

}  // namespace quorvex
