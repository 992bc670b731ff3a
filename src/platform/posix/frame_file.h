#pragma once
// The game's progress for a program that drives it from outside (the end-to-end tests):
// when QUORVEX_FRAME_FILE names a file, the game keeps in it how many frames it has
// simulated and the screen it is on, so that the driver can wait for the game's own frames
// rather than for seconds on a clock that a busy machine stretches. The file is mapped into
// memory: a frame's report is a copy of one short line, with no call into the system.
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvex {

class FrameFile {
public:
    // The one line the file holds, always this many bytes: "frame N screen NAME N", padded
    // with spaces. The count stands at both ends, so that a reader that copied the line
    // while the game rewrote it sees two different counts and reads again.
    static constexpr std::size_t line_size = 64;

    // No file at all (`path` empty): every report is a no-op.
    explicit FrameFile(const std::string& path);
    // The file QUORVEX_FRAME_FILE names, or none.
    static FrameFile from_environment();
    ~FrameFile();
    FrameFile(FrameFile&& other) noexcept;
    FrameFile(const FrameFile&) = delete;
    FrameFile& operator=(const FrameFile&) = delete;
    FrameFile& operator=(FrameFile&&) = delete;

    [[nodiscard]] bool open() const { return line_ != nullptr; }
    // After each simulated frame, with the name of the screen the game is on once it ran.
    void frame_done(std::string_view screen);
    [[nodiscard]] std::uint64_t frames() const { return frames_; }

private:
    void write(std::string_view screen);

    char* line_ = nullptr;
    std::uint64_t frames_ = 0;
};

}  // namespace quorvex
