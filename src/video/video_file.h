#pragma once
// A video file written with FFmpeg's libraries: pictures of the game's canvas (4 bytes a
// pixel, blue, green, red, unused) and the mixer's sound (16-bit stereo at 44.1 kHz) in,
// a WebM (VP9 and Opus) or an MP4 (H.264 and AAC) out. The encoding runs on a thread of its
// own (and the video encoder on several), so the game draws the next picture meanwhile.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvex {

enum class Container : std::uint8_t { webm, mp4 };

// The container an output's extension asks for (".webm" or ".mp4", in any case); none for
// another.
[[nodiscard]] std::optional<Container> container_for(std::string_view path);
// Empty when the installed FFmpeg can encode `c`; otherwise one line that says what is
// missing and what to write instead.
[[nodiscard]] std::string missing_encoders(Container c);

// The encoders and their settings, by name, as the manual page gives them.
struct EncoderSettings {
    // VP9 made for speed: real time, the fastest tools (cpu-used 8), rows of a frame on
    // several threads (row-mt), in tile columns, at a constant quality (CRF 32).
    static constexpr const char* vp9 = "libvpx-vp9";
    static constexpr const char* vp9_deadline = "realtime";
    static constexpr int vp9_cpu_used = 8;
    static constexpr int vp9_row_mt = 1;
    static constexpr int vp9_tile_columns = 2;  // log2: four tile columns
    static constexpr int vp9_crf = 32;
    static constexpr const char* opus = "libopus";
    static constexpr int opus_rate = 48000;
    static constexpr std::int64_t opus_bit_rate = 128000;
    // H.264 for players that take no WebM: x264's "veryfast" preset at CRF 23, AAC.
    static constexpr const char* h264 = "libx264";
    static constexpr const char* h264_preset = "veryfast";
    static constexpr int h264_crf = 23;
    static constexpr const char* aac = "aac";
    static constexpr std::int64_t aac_bit_rate = 160000;
    // A key frame every this many seconds, so a player can seek.
    static constexpr int key_seconds = 5;
};

// A failure of FFmpeg's, as one line.
class VideoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class VideoFile {
public:
    static constexpr int sound_rate = 44100;

    // Opens `path` for writing as `container` (whatever its name), for pictures of
    // width x height at `fps` per second. Throws VideoError.
    VideoFile(const std::string& path, Container container, int width, int height, int fps);
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // The next picture: `height` rows of `width` pixels, a row every `pitch` bytes; copied,
    // so the caller may draw the next one at once. Throws VideoError once writing failed.
    void add_picture(const std::uint8_t* bgrx, int pitch);
    // The sound that follows, `frames` interleaved stereo frames.
    void add_sound(const std::int16_t* stereo, std::size_t frames);
    // Writes what is still held and the file's end, and closes it. Throws VideoError.
    void finish();

private:
    struct Encoder;
    std::unique_ptr<Encoder> e_;
};

}  // namespace quorvex
