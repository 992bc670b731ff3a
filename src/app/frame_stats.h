#pragma once
// The game's own frame timing: how long each frame's simulation and drawing took, how
// late each shown frame reached the screen, how long the start took and how much memory
// the program held at most. Kept only when asked for (--frame-stats, QUORVEX_FRAME_STATS=1)
// and printed when the game ends.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/state.h"
#include "platform/audio.h"
#include "platform/canvas.h"
#include "platform/storage.h"

namespace quorvex {

// The clocks the frame timing reads: the one on the wall and the processor time of the
// calling thread. The game reads the real ones (`real()`); a test sets its own, so that what
// it checks does not hang on how busy the machine is.
class FrameClock {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~FrameClock() = default;
    [[nodiscard]] virtual Clock::time_point now() const = 0;
    [[nodiscard]] virtual std::chrono::nanoseconds thread_cpu() const = 0;
    // When the program started, as near as its own code gets.
    [[nodiscard]] virtual Clock::time_point program_start() const = 0;
    // The steady clock and the thread's processor-time clock.
    static const FrameClock& real();
};

// The slowest single call a frame made into one of the clocked services below, named by
// what it was ("sprite nebula", "flush", "play_music music_menu", ...).
struct SlowestCall {
    std::string what;
    std::chrono::steady_clock::duration took{};
    // Keeps the call when it took longer than the one kept.
    void offer(std::string_view kind, std::string_view name, std::chrono::steady_clock::duration d);
};

// What the frame loop knows of one simulated frame besides its drawing, so that a slow
// frame can be told apart: by the part of the frame that took the time, and by the
// screens it ran in.
struct FrameParts {
    using Clock = std::chrono::steady_clock;
    Clock::duration input{};           // reading the input and feeding the sound, before the frame
    std::optional<Clock::time_point> draw_began, draw_ended;  // the draw phase, when it drew
    Clock::duration storage{};         // in calls on the save directory's files
    Clock::duration audio{};           // in calls on the sound
    SlowestCall slowest;               // of the canvas, storage and sound calls
    std::optional<Screen> next;        // the screen it switched to, if it did
};

class FrameStats {
public:
    using Clock = std::chrono::steady_clock;
    // One frame of the game: 1/30 s.
    static constexpr Clock::duration period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::ratio<1, 30>>(1));

    explicit FrameStats(const FrameClock& clock = FrameClock::real()) : clock_(clock) {}

    // Before a frame's input is read and the sound fed (optional): from here on the frame's
    // work is counted.
    void input_begins();
    // Around one simulated frame (`World::frame`) of screen `screen`; `draw` is what the
    // drawing since the frame before took (the presents between the two, which draw outside
    // the simulation).
    void frame_begins(Screen screen);
    void frame_ends(Clock::duration draw, FrameParts parts = {});
    // Around the present of a frame; `due` is when the first frame simulated for it fell
    // due, `menu` whether it shows the main menu.
    void present_begins();
    void present_ends(Clock::time_point due, bool menu);
    // The loop slept until `wanted` and woke `over` after it: a late frame may owe its
    // lateness to the wait rather than to any work.
    void woke(Clock::duration over);

    // Frames count from the first menu frame shown on; what came before is the start-up,
    // reported as the boot time.
    [[nodiscard]] bool started() const { return first_menu_ns_ >= 0; }
    // A shown frame is late when it reached the screen more than a frame after it was due.
    // It overran when its own simulation, drawing and present took longer than a frame, on
    // the clock on the wall; and overran on the processor when the game's thread itself
    // spent longer than a frame on it. On a busy machine the first two are often the
    // machine's doing (the thread waited for a processor); the last is the game's alone.
    [[nodiscard]] std::uint64_t frames() const { return sim_.size(); }
    [[nodiscard]] std::uint64_t late() const { return late_; }
    [[nodiscard]] std::uint64_t overran() const { return overran_; }
    [[nodiscard]] std::uint64_t overran_cpu() const { return overran_cpu_; }
    // The first frame of a screen makes that screen's window-sized pictures (its background
    // at the view's scale) and may overrun on the processor for it: those are counted here,
    // apart from `overran_cpu`.
    [[nodiscard]] std::uint64_t overran_entering() const { return overran_entering_; }

    // A frame that was late or overran on either clock, with where its time went: one line
    // of the report each (the first `slow_kept`), so a slow frame names its screen and part.
    struct Slow {
        std::uint64_t frame = 0;
        Screen screen = Screen::boot;
        std::optional<Screen> next;
        bool shown = false;
        std::int64_t wall = 0, cpu = 0, late = 0;  // nanoseconds, as all below
        std::int64_t input = 0, rules = 0, draw = 0, after = 0, present = 0;
        std::int64_t storage = 0, audio = 0, woke_late = 0, gap = 0;
        // Of the processor time, what the system spent for the thread (page faults, calls
        // into the kernel); the page faults themselves; how often the thread waited on
        // something (a lock, the X server, the disk) and how often it was put aside for
        // another thread of the machine.
        std::int64_t system = 0, faults = 0, waits = 0, preempted = 0;
        std::string slowest;
        std::int64_t slowest_took = 0;
    };
    static constexpr std::size_t slow_kept = 64;
    // What changing screens cost, slow or not: the frames that switched, with the time after
    // their drawing (the old screen's end, the new one's start, the save's hand-over), and
    // the first frames of a screen (which make its window-sized pictures), on the wall clock.
    struct Worst {
        std::uint64_t count = 0;
        std::int64_t ns = 0;
        std::uint64_t frame = 0;
        Screen screen = Screen::boot;
        std::optional<Screen> next;
        void offer(std::int64_t d, std::uint64_t at, Screen s, std::optional<Screen> n);
    };
    [[nodiscard]] const Worst& switches() const { return switches_; }
    [[nodiscard]] const Worst& entries() const { return entries_; }
    [[nodiscard]] const std::vector<Slow>& slow_frames() const { return slow_; }
    // The report, a few lines of text.
    void print(std::FILE* out) const;

    // What the system counts for the game's thread.
    struct Usage {
        std::int64_t system = 0, faults = 0, waits = 0, preempted = 0;
        friend Usage operator-(const Usage& a, const Usage& b) {
            return {a.system - b.system, a.faults - b.faults, a.waits - b.waits, a.preempted - b.preempted};
        }
        friend Usage operator+(const Usage& a, const Usage& b) {
            return {a.system + b.system, a.faults + b.faults, a.waits + b.waits, a.preempted + b.preempted};
        }
    };

private:
    // The frame's own work on both clocks, from its simulation to its present; `shown`
    // whether it reached the screen, and `late` how late.
    void finished(Clock::duration wall, std::chrono::nanoseconds cpu, const Usage& usage, bool shown = false,
                  Clock::duration present = {}, Clock::duration late = {});

    const FrameClock& clock_;
    std::vector<std::int64_t> sim_, draw_;  // nanoseconds, one per simulated frame
    Clock::time_point wall_start_;          // of the frame's work: its input, or its simulation
    std::chrono::nanoseconds cpu_start_{};
    bool input_began_ = false;              // input_begins was called for the coming frame
    Clock::time_point sim_start_, sim_end_;
    Clock::time_point present_start_;
    std::chrono::nanoseconds present_cpu_start_{};
    std::optional<Clock::time_point> last_shown_;
    Usage usage_start_, last_usage_, present_usage_start_;
    Clock::duration last_wall_{};           // the last simulated frame's work
    std::chrono::nanoseconds last_cpu_{};
    bool last_counted_ = true;              // the last simulated frame has been judged
    std::optional<Screen> screen_;          // of the last simulated frame
    Clock::duration draw_ns_{};             // of the last simulated frame, and its other parts
    FrameParts parts_;
    Clock::duration gap_{};                 // from the shown frame before to this one
    Clock::duration woke_late_{};           // the loop's oversleep before the last frame
    std::vector<Slow> slow_;
    Worst switches_, entries_;
    std::uint64_t slow_count_ = 0;          // kept or not
    bool entering_ = false;                 // the last simulated frame is its screen's first
    std::uint64_t shown_ = 0, late_ = 0, overran_ = 0, overran_cpu_ = 0, overran_entering_ = 0;
    // The first frames that overran on the processor: frame number and processor time.
    std::vector<std::pair<std::uint64_t, std::int64_t>> heavy_;
    Clock::duration worst_late_{};
    std::int64_t first_menu_ns_ = -1;       // since the program started
    Clock::time_point started_at_;          // when the first menu frame was shown
    std::uint64_t boot_frames_ = 0;         // simulated up to and with it
};

// Passes every call on to the real canvas and clocks the draw phase, from the frame's
// first call to its last.
class ClockedCanvas final : public Canvas {
public:
    explicit ClockedCanvas(Canvas& c, const FrameClock& clock = FrameClock::real()) : c_(c), clock_(clock) {}
    void begin_frame(const ViewRect& view) override;
    void sprite(const SpriteInfo& s, int frame, double x, double y, double xscale, double yscale,
                double angle, Color tint, double alpha) override;
    void rect(double x1, double y1, double x2, double y2, Color color, double alpha, bool outline) override {
        c_.rect(x1, y1, x2, y2, color, alpha, outline);
    }
    void line(double x1, double y1, double x2, double y2, Color color, double alpha, double width) override {
        c_.line(x1, y1, x2, y2, color, alpha, width);
    }
    void text(Font font, double x, double y, std::string_view text, Align align, Color color, double alpha,
              double scale, double line_width) override;
    double text_width(Font font, std::string_view text) override;
    double text_height(Font font) override;
    void layer(const LayerImage& image, double x, double y, Color tint, double alpha) override;
    void end_frame() override;
    [[nodiscard]] bool discards_everything() const override { return c_.discards_everything(); }

    // Time spent drawing since the last call.
    FrameStats::Clock::duration take();
    // With `on`, every picture, text and measure is clocked as well, and the slowest of a
    // frame kept for its frame-stats line (`take_parts`).
    void clock_each_call(bool on) { each_ = on; }
    // The draw phase's times and the slowest call since the last call, into `parts`.
    void take_parts(FrameParts& parts);

private:
    template <class F>
    void clocked(std::string_view kind, std::string_view name, F&& call);

    Canvas& c_;
    const FrameClock& clock_;
    FrameStats::Clock::time_point start_;
    FrameStats::Clock::duration drawn_{};
    bool each_ = false;
    std::optional<FrameStats::Clock::time_point> began_, ended_;
    SlowestCall slowest_;
};

// Storage and sound passed on as they are, with the time spent in them counted: the save
// directory's files and the sound are where a frame may wait on something other than its
// own rules.
class ClockedStorage final : public Storage {
public:
    explicit ClockedStorage(Storage& s, const FrameClock& clock = FrameClock::real()) : s_(s), clock_(clock) {}
    std::unique_ptr<IniDocument> open_ini(std::string_view name, const IniLayout& layout) override;
    [[nodiscard]] bool exists(std::string_view name) const override;
    std::unique_ptr<TextReader> open_read(std::string_view name) override;
    std::unique_ptr<TextWriter> open_write(std::string_view name) override;
    bool copy(std::string_view from, std::string_view to) override;
    [[nodiscard]] std::string directory() const override { return s_.directory(); }
    FileBytes read_after_writes(std::string_view name, std::size_t limit) override;
    bool flush() override;
    // The time spent and the slowest call since the last call, into `parts`.
    void take_parts(FrameParts& parts);

private:
    Storage& s_;
    const FrameClock& clock_;
    mutable FrameStats::Clock::duration spent_{};
    mutable SlowestCall slowest_;
};

class ClockedAudio final : public Audio {
public:
    explicit ClockedAudio(Audio& a, const FrameClock& clock = FrameClock::real()) : a_(a), clock_(clock) {}
    void play_music(std::string_view track, bool loop) override;
    void stop_music() override;
    void pause_music() override;
    void resume_music() override;
    [[nodiscard]] bool music_playing(std::string_view track) const override;
    [[nodiscard]] bool music_paused() const override;
    void play_sound(std::string_view sound, int priority = 0) override;
    void take_parts(FrameParts& parts);

private:
    Audio& a_;
    const FrameClock& clock_;
    mutable FrameStats::Clock::duration spent_{};
    mutable SlowestCall slowest_;
};

// Whether the environment asks for the report (QUORVEX_FRAME_STATS set and not "0").
[[nodiscard]] bool frame_stats_wanted_by_environment();

}  // namespace quorvex
