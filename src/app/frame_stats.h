#pragma once
// The game's own frame timing: how long each frame's simulation and drawing took, how
// late each shown frame reached the screen, how long the start took and how much memory
// the program held at most. Kept only when asked for (--frame-stats, QUORVEX_FRAME_STATS=1)
// and printed when the game ends.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/state.h"
#include "platform/canvas.h"

namespace quorvex {

class FrameStats {
public:
    using Clock = std::chrono::steady_clock;
    // One frame of the game: 1/30 s.
    static constexpr Clock::duration period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::ratio<1, 30>>(1));

    // Around one simulated frame (`World::frame`) of screen `screen`; `draw` is what its
    // draw phase took.
    void frame_begins(Screen screen);
    void frame_ends(Clock::duration draw);
    // Around the present of a frame; `due` is when the first frame simulated for it fell
    // due, `menu` whether it shows the main menu.
    void present_begins();
    void present_ends(Clock::time_point due, bool menu);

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

    // The report, a few lines of text.
    void print(std::FILE* out) const;

private:
    // The frame's own work on both clocks, from its simulation to its present.
    void finished(Clock::duration wall, std::chrono::nanoseconds cpu);

    std::vector<std::int64_t> sim_, draw_;  // nanoseconds, one per simulated frame
    Clock::time_point wall_start_;
    std::chrono::nanoseconds cpu_start_{};
    Clock::duration last_wall_{};           // the last simulated frame's work
    std::chrono::nanoseconds last_cpu_{};
    bool last_counted_ = true;              // the last simulated frame has been judged
    std::optional<Screen> screen_;          // of the last simulated frame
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
    explicit ClockedCanvas(Canvas& c) : c_(c) {}
    void begin_frame(const ViewRect& view) override;
    void sprite(const SpriteInfo& s, int frame, double x, double y, double xscale, double yscale,
                double angle, Color tint, double alpha) override {
        c_.sprite(s, frame, x, y, xscale, yscale, angle, tint, alpha);
    }
    void rect(double x1, double y1, double x2, double y2, Color color, double alpha, bool outline) override {
        c_.rect(x1, y1, x2, y2, color, alpha, outline);
    }
    void line(double x1, double y1, double x2, double y2, Color color, double alpha, double width) override {
        c_.line(x1, y1, x2, y2, color, alpha, width);
    }
    void text(Font font, double x, double y, std::string_view text, Align align, Color color, double alpha,
              double scale, double line_width) override {
        c_.text(font, x, y, text, align, color, alpha, scale, line_width);
    }
    double text_width(Font font, std::string_view text) override { return c_.text_width(font, text); }
    double text_height(Font font) override { return c_.text_height(font); }
    void layer(const LayerImage& image, double x, double y, Color tint, double alpha) override {
        c_.layer(image, x, y, tint, alpha);
    }
    void end_frame() override;

    // Time spent drawing since the last call.
    FrameStats::Clock::duration take();

private:
    Canvas& c_;
    FrameStats::Clock::time_point start_;
    FrameStats::Clock::duration drawn_{};
};

// Whether the environment asks for the report (QUORVEX_FRAME_STATS set and not "0").
[[nodiscard]] bool frame_stats_wanted_by_environment();

}  // namespace quorvex
