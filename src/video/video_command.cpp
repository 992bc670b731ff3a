/*
 * Reads the command line and turns one replay into a video file. `video_command` plays the replay
 * once without pictures to learn its length, checks the container and its encoders, and reserves a
 * temporary file beside the target. It then plays the replay again through `ReplayFilm`, handing
 * each step's pictures and sound to `VideoFile`. The target gets its name only after the file is
 * finished, and a return before that leaves the temporary file to the destructor of `PartFile`.
 * Messages and progress go to `run.err`, the closing JSON line to `run.out`.
 */
#include "video/video_command.h"

#include <getopt.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

#include "runner/replay_runner.h"
#include "audio/library.h"
#include "platform/sdl/sdl_window.h"
#include "shared/mode_table.h"
#include "video/replay_film.h"
#include "video/video_file.h"

namespace quorvex {

namespace {

// These are the process's exit codes. 130 is what a shell reports for a program ended by an
// interrupt: 128 plus signal 2.
constexpr int bad_input = 2;
constexpr int write_failed = 1;
constexpr int stopped = 130;
// The error text for --size and the usage text spell these limits out by hand, so change them
// together.
constexpr int smallest_side = 64, largest_w = 3840, largest_h = 2160;

bool parse_int(std::string_view s, int& v) {
    // from_chars stops at the first character that is no digit, so "30x" parses as 30 with `end`
    // short of the string's end, and the second test refuses it. An empty string fails the first.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size();
}

// "WxH": both even (the video's colour is kept per 2 x 2 pixels) and within reason.
bool parse_size(std::string_view s, int& w, int& h) {
    const std::size_t x = s.find('x');
    if (x == std::string_view::npos) return false;
    // "1280x720" splits into 1280 and 720; "1280x720x2" fails because "720x2" is not wholly a
    // number. `w` and `h` may be changed even when the answer is false.
    return parse_int(s.substr(0, x), w) && parse_int(s.substr(x + 1), h) && w % 2 == 0 && h % 2 == 0 &&
           w >= smallest_side && h >= smallest_side && w <= largest_w && h <= largest_h;
}

// The video is written under a name of its own beside `out` and takes `out`'s name only
// when it is whole: a run cut short (a signal, a full disk) leaves nothing half written
// there, and the folder's own rename keeps the last step atomic.
class PartFile {
public:
    // Empty `error` when the file could be made.
    explicit PartFile(const std::string& out, std::string& error) : out_(out) {
        const std::filesystem::path p(out);
        // A bare name such as "a.webm" has no parent path. The temporary file must share the
        // target's folder, since rename cannot move a file between file systems.
        const std::filesystem::path dir = p.has_parent_path() ? p.parent_path() : std::filesystem::path(".");
        std::string hidden(1, '.');
        hidden += p.filename().string();
        hidden += ".XXXXXX.part";
        std::string name = (dir / hidden).string();
        // The 5 is the length of ".part", which mkstemps keeps while it replaces the six X's in
        // place: "clips/a.webm" becomes something like "clips/.a.webm.k3Zq9T.part".
        const int fd = mkstemps(name.data(), 5);
        if (fd < 0) {
            error = std::strerror(errno);
            return;
        }
        // mkstemps makes the file for its owner alone; a video is as readable as any file
        // the player writes.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        ::close(fd);
        // Set only once the file exists: after a failure it stays empty and the destructor has
        // nothing to remove.
        path_ = name;
    }
    ~PartFile() {
        if (!path_.empty()) std::remove(path_.c_str());
    }
    // A copy would remove the same file a second time, or while the other object still needs it.
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }
    // Gives the finished file its name; empty when that worked.
    std::string commit() {
        // rename replaces an existing target in one step. If it fails, `path_` is kept, so the
        // destructor still removes the temporary file.
        if (std::rename(path_.c_str(), out_.c_str()) != 0) return std::strerror(errno);
        // The file now belongs to the player; an empty path tells the destructor to leave things
        // alone.
        path_.clear();
        return {};
    }

private:
    std::string out_;
    std::string path_;
};

std::string json_line(const ReplayResult& r, const std::string& out) {
    // Relies on `to_json` ending in the closing brace of an object with at least one member:
    // {"frames":9} becomes {"frames":9,"video":"a.webm"}.
    std::string s = to_json(r);
    s.pop_back();  // the closing brace
    return s + ",\"video\":" + nlohmann::json(out).dump() + "}";
}

}  // namespace

namespace {

ParsedVideoLine parse_words(int argc, char* const* argv) {
    ParsedVideoLine parsed;
    VideoOptions& o = parsed.options;
    static const option longs[] = {
        {"replay", required_argument, nullptr, 'r'}, {"mode", required_argument, nullptr, 'm'},
        {"out", required_argument, nullptr, 'o'},    {"size", required_argument, nullptr, 's'},
        {"fps", required_argument, nullptr, 'f'},    {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},      {"background", no_argument, nullptr, 'b'},
        {nullptr, 0, nullptr, 0}};
    optind = 0;  // glibc: start over, also when parsed before
    opterr = 0;
    // A bad size or rate is noted here and reported after the loop, so `--size 3x3 --help` still
    // shows the help. Each repeat overwrites the flag, so the last value given counts.
    bool size_bad = false, fps_bad = false;
    std::string size_text, fps_text;
    for (;;) {
        // The "+" stops at the first word that is no option, which is then reported as unexpected.
        // The ":" makes a missing value come back as ':' instead of '?'. Only -h has a short form;
        // the other letters are just switch labels.
        const int c = getopt_long(argc, argv, "+:h", longs, nullptr);
        if (c == -1) break;
        switch (c) {
            case 'r': o.replay = optarg; break;
            case 'm': o.mode = optarg; break;
            case 'o': o.out = optarg; break;
            case 's':
                size_text = optarg;
                size_bad = !parse_size(size_text, o.width, o.height);
                break;
            case 'f':
                fps_text = optarg;
                fps_bad = !parse_int(fps_text, o.fps) || (o.fps != 30 && o.fps != 60);
                break;
            case 'h': o.help = true; break;
            case 'V': o.version = true; break;
            case 'b': o.background = true; break;
            case ':': parsed.error = std::string(argv[optind - 1]) + " needs a value"; return parsed;
            default: {
                const char* bad = argv[optind - 1];
                // An unknown short letter is in `optopt`; inside a bundle such as -xh, `optind`
                // has not moved on yet, so the word before it would be the wrong one. An unknown
                // long option leaves `optopt` at 0, and the whole word is quoted.
                parsed.error = std::string("unknown option: ") + (optopt ? std::string("-") + char(optopt) : bad);
                return parsed;
            }
        }
    }
    // Must come before the checks below, or --help alone would be refused for lacking a replay.
    if (o.help || o.version) return parsed;
    if (optind < argc) parsed.error = std::string("unexpected argument: ") + argv[optind];
    else if (o.replay.empty() || o.mode.empty() || o.out.empty())
        parsed.error = "--replay FILE, --mode endless|rush|pacifism and --out FILE are needed";
    else if (size_bad)
        parsed.error = "bad --size " + size_text + ": WIDTHxHEIGHT, even numbers from 64x64 to 3840x2160";
    else if (fps_bad) parsed.error = "bad --fps " + fps_text + ": 30 or 60";
    return parsed;
}

}  // namespace

ParsedVideoLine parse_video_line(int argc, char* const* argv) {
    ParsedVideoLine parsed = parse_words(argc, argv);
    // `parse_words` has several exits with an error; the hint is added here once for all of them.
    if (!parsed.ok()) parsed.error += " (see --help)";
    return parsed;
}

std::string video_usage_text() {
    return "Usage: quorvex-video --replay FILE --mode MODE --out VIDEO [--size WxH] [--fps 30|60]\n"
           "Writes a Quorvex replay as a video: the playback the Theatre shows, with the\n"
           "game's music and sound, drawn and mixed by the game itself without a window.\n"
           "\n"
           "  --replay FILE   the replay file (the game's own, or one from a score board)\n"
           "  --mode MODE     endless, rush or pacifism: the mode the replay was played in\n"
           "  --out VIDEO     the video to write: .webm (VP9 and Opus; recommended) or .mp4\n"
           "                  (H.264 and AAC, where FFmpeg has those encoders)\n"
           "  --size WxH      the picture's size, as a window of that size (default 1280x720)\n"
           "  --fps 30|60     pictures per second: 30 (the default) is one per step of the\n"
           "                  game, 60 adds one half way between each two steps\n"
           "  --background    for a program that waits on this one: progress as lines\n"
           "                  \"progress DONE TOTAL\" on standard error, at a lower priority\n"
           "  --help          show this text and exit\n"
           "  --version       show the version and exit\n"
           "\n"
           "Prints one line of JSON when done. More in quorvex-video(1).\n";
}

std::string video_version_text() { return std::string("quorvex-video ") + QUORVEX_VERSION + "\n"; }

int video_command(const VideoOptions& o, VideoRun& run) {
    const char* me = "quorvex-video: ";
    const ModeInfo* mode = mode_by_id(o.mode);
    if (!mode) {
        run.err << me << "unknown mode: " << o.mode << " (endless, rush or pacifism)\n";
        return bad_input;
    }
    // Played once without pictures first: a file that cannot be read stops here, and the
    // progress bar knows how long the run is.
    const std::optional<ReplayResult> headless = run_replay(o.replay, *mode, PlatformKind::linux);
    if (!headless) {
        run.err << me << "cannot read the replay file " << o.replay << '\n';
        return bad_input;
    }
    const std::optional<Container> container = container_for(o.out);
    if (!container) {
        run.err << me << "cannot make " << o.out << ": a video's name ends in .webm or .mp4\n";
        return bad_input;
    }
    if (const std::string missing = missing_encoders(*container); !missing.empty()) {
        run.err << me << missing << '\n';
        return bad_input;
    }
    std::error_code ec;
    // The `error_code` form answers false for a target that does not exist yet, instead of
    // throwing. Without this check a folder would be noticed only at the rename, after the whole
    // video was encoded.
    if (std::filesystem::is_directory(o.out, ec)) {
        run.err << me << "cannot write " << o.out << ": it is a folder\n";
        return bad_input;
    }
    std::string error;
    // Declared outside the `try`, so the `VideoFile` inside is destroyed before the temporary file
    // is removed, also when an exception ends the run.
    PartFile part(o.out, error);
    if (!error.empty()) {
        run.err << me << "cannot write " << o.out << ": " << error << '\n';
        return bad_input;
    }

    try {
        // The optional lets the inner `try` cover the opening alone while the file lives on: a
        // failure to open returns `bad_input`, a later one `write_failed`.
        std::optional<VideoFile> file;
        try {
            file.emplace(part.path(), *container, o.width, o.height, o.fps);
        } catch (const VideoError& e) {
            run.err << me << "cannot write " << o.out << ": " << e.what() << '\n';
            return bad_input;
        }
        // Every piece of sound is made (or read from the cache the game keeps) before the
        // first step, so that nothing starts late.
        AudioLibrary sounds(false, AudioLibrary::Keep::cached);
        // Locals go in reverse order, so the film is destroyed before the fonts and the sounds.
        // The film's audio keeps a reference to `sounds`, which must outlive it.
        SdlFontsRuntime fonts;
        const auto film = ReplayFilm::open(o.replay, *mode, o.width, o.height, o.fps, sounds);
        if (!film) {
            run.err << me << "cannot read the replay file " << o.replay << '\n';
            return bad_input;
        }
        // The clock starts here, so the time spent on the first play and on making sounds does not
        // distort the pace.
        Progress progress(headless->frames, run.clock);
        while (film->next()) {
            // Asked once per step, before the step is drawn. The return unwinds everything, and
            // the temporary file is removed.
            if (run.stop_requested && run.stop_requested()) {
                if (run.progress) run.err << '\n';
                run.err << me << "stopped: no video written\n";
                return stopped;
            }
            // At 60 pictures a second, k = 1 draws the point half way from the step before and k =
            // 2 the step itself, so pictures are added in the order of time.
            for (int k = 1; k <= film->pictures_per_step(); ++k) {
                SdlPicture& p = film->draw_picture(k);
                file->add_picture(p.bytes().data(), p.pitch());
            }
            // The buffer holds left and right samples in turn, so 2940 values are 1470 stereo
            // frames, 1/30 s at 44100 Hz.
            file->add_sound(film->sound().data(), film->sound().size() / 2);
            // `due` notes the time of each line it allows, so it is asked last, when a line is
            // wanted at all.
            if ((run.progress || o.background) && progress.due()) {
                if (o.background) run.err << "progress " << film->steps() << ' ' << headless->frames << '\n' << std::flush;
                else run.err << '\r' << progress.line(film->steps()) << "\x1b[K" << std::flush;
            }
        }
        // The file must be complete before `commit` gives it the target's name.
        file->finish();
        // The closing line skips `due`, so it is not held back. It takes the result's frames
        // because `steps` also counts a last step that `next` rejected as no part of the run.
        if (o.background) run.err << "progress " << film->result().frames << ' ' << headless->frames << '\n';
        else if (run.progress) run.err << '\r' << progress.line(film->result().frames) << "\x1b[K\n";
        if (const std::string failed = part.commit(); !failed.empty()) {
            run.err << me << "cannot write " << o.out << ": " << failed << '\n';
            return write_failed;
        }
        // Printed only after the rename worked, so whoever reads this line can open the video
        // under that name.
        run.out << json_line(film->result(), o.out) << '\n';
        return 0;
    } catch (const VideoError& e) {
        // Ends the progress row, so that the message starts on a line of its own.
        if (run.progress) run.err << '\n';
        run.err << me << "cannot write " << o.out << ": " << e.what() << '\n';
        return write_failed;
    } catch (const PlatformError& e) {
        run.err << me << e.what() << '\n';
        return write_failed;
    }
}

}  // namespace quorvex
