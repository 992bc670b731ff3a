#pragma once
// The state of the one music channel: which track is current, whether it loops, whether
// it is paused, and whether a track played once has run out. It is kept by its own clock,
// so the game sees the same channel with a sound card, without one, or after the card
// went away.
#include <functional>
#include <string>
#include <string_view>

namespace quorvex {

class MusicChannel {
public:
    using Clock = std::function<double()>;  // seconds, never going back

    explicit MusicChannel(Clock clock) : clock_(std::move(clock)) {}

    void play(std::string_view track, bool loop, double length_seconds) {
        track_ = track;
        loop_ = loop;
        length_ = length_seconds;
        paused_ = false;
        played_ = 0;
        since_ = clock_();
    }
    // The current track from its beginning, its pause as it was (it came late, and nothing
    // of it has been heard yet).
    void start_over() {
        played_ = 0;
        since_ = clock_();
    }
    void stop() {
        track_.clear();
        paused_ = false;
    }
    void pause() {
        if (track_.empty() || paused_) return;
        played_ += clock_() - since_;
        paused_ = true;
    }
    void resume() {
        if (!paused_) return;
        paused_ = false;
        since_ = clock_();
    }

    // True while `track` is the current one and has not run out; paused still plays it.
    [[nodiscard]] bool playing(std::string_view track) const {
        return !track_.empty() && track_ == track && !finished();
    }
    [[nodiscard]] bool paused() const { return paused_ && !track_.empty(); }
    [[nodiscard]] const std::string& track() const { return track_; }
    [[nodiscard]] bool loops() const { return loop_; }
    [[nodiscard]] bool finished() const { return !loop_ && position() >= length_; }
    [[nodiscard]] double position() const { return played_ + (paused_ ? 0 : clock_() - since_); }

private:
    Clock clock_;
    std::string track_;
    bool loop_ = false;
    bool paused_ = false;
    double length_ = 0;
    double played_ = 0;  // seconds heard before the last resume
    double since_ = 0;   // clock at the last play or resume
};

}  // namespace quorvex
