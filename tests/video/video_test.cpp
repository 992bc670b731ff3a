// quorvex-video: its checks of what it is given, the clip it writes as ffprobe and ffmpeg
// read it back, and that clip against the game's own drawing of the same steps.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "harness.h"
#include "replay_walk.h"
#include "platform/posix/child_video.h"
#include "runner/replay_runner.h"
#include "frontend/theatre.h"
#include "platform/sdl/sdl_canvas.h"
#include "platform/sdl/sdl_window.h"
#include "sdl_env.h"
#include "shared/mode_table.h"
#include "video/progress.h"
#include "video/replay_film.h"
#include "video/video_command.h"
#include "video/video_file.h"

namespace quorvex {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

using testing::still_records;  // n standing-still records, with a walk a real ship makes

// The first `records` records of a golden replay.
std::string golden_prefix(const std::string& mode, int records) {
    std::ifstream in(std::string(QUORVEX_SOURCE_DIR) + "/tests/golden/" + mode + ".replay");
    std::string s, line;
    for (int k = 0; k < 5 * records && std::getline(in, line); ++k) s += line + "\n";
    return s;
}

void write(const fs::path& p, const std::string& content) { std::ofstream(p, std::ios::binary) << content; }

// What a command prints on standard output, and its exit status.
struct Ran {
    std::string out;
    int status = -1;
};
Ran run_command(const std::string& command) {
    Ran r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 65536> buf{};
    std::size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    r.status = pclose(p);
    return r;
}

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

struct Written {
    int code = -1;
    std::string out, err;
};
Written write_video(const VideoOptions& o, std::function<bool()> stop = {}) {
    std::ostringstream out, err;
    VideoRun run{out, err, false, [] { return 0.0; }, std::move(stop)};
    Written w;
    w.code = video_command(o, run);
    w.out = out.str();
    w.err = err.str();
    return w;
}

VideoOptions options(const fs::path& replay, const std::string& mode, const fs::path& out) {
    VideoOptions o;
    o.replay = replay.string();
    o.mode = mode;
    o.out = out.string();
    return o;
}

std::vector<std::string> files_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// ---- the progress line

TEST(VideoProgress, ShowsTheBarThePercentTheFramesAndTheTimeLeftAtThePaceSoFar) {
    double now = 100;
    Progress p(3600, [&now] { return now; });
    EXPECT_EQ(p.line(0), "[------------------------------]   0%  0/3600 frames");
    now = 130;  // 900 frames in 30 s: 2700 to go take 90 s
    EXPECT_EQ(p.line(900), "[#######-----------------------]  25%  900/3600 frames  1:30 left");
    now = 160;
    EXPECT_EQ(p.line(3600), "[##############################] 100%  3600/3600 frames  0:00 left");
}

TEST(VideoProgress, IsDueAtMostTenTimesASecond) {
    double now = 5;
    Progress p(10, [&now] { return now; });
    EXPECT_TRUE(p.due());
    now = 5.05;
    EXPECT_FALSE(p.due());
    now = 5.11;
    EXPECT_TRUE(p.due());
    EXPECT_FALSE(p.due());
}

// ---- the command line

TEST(VideoCommandLine, ReadsEveryOptionAndItsDefaults) {
    {
        const char* argv[] = {"quorvex-video", "--replay", "r.txt", "--mode", "rush", "--out", "v.webm"};
        const ParsedVideoLine p = parse_video_line(7, const_cast<char**>(argv));
        ASSERT_TRUE(p.ok()) << p.error;
        EXPECT_EQ(p.options.replay, "r.txt");
        EXPECT_EQ(p.options.mode, "rush");
        EXPECT_EQ(p.options.out, "v.webm");
        EXPECT_EQ(p.options.width, 1280);
        EXPECT_EQ(p.options.height, 720);
        EXPECT_EQ(p.options.fps, 30);
    }
    const char* argv[] = {"quorvex-video", "--replay=r.txt", "--mode=endless", "--out=v.mp4", "--size", "854x480",
                          "--fps=60"};
    const ParsedVideoLine p = parse_video_line(7, const_cast<char**>(argv));
    ASSERT_TRUE(p.ok()) << p.error;
    EXPECT_EQ(p.options.width, 854);
    EXPECT_EQ(p.options.height, 480);
    EXPECT_EQ(p.options.fps, 60);
}

TEST(VideoCommandLine, RefusesWhatMakesNoSenseInOneLine) {
    struct Case {
        std::vector<const char*> args;
        const char* says;
    };
    const std::vector<Case> cases = {
        {{"--replay", "r", "--mode", "rush"}, "are needed"},
        {{"--replay", "r", "--out", "v.webm"}, "are needed"},
        {{"--replay", "r", "--mode", "rush", "--out", "v.webm", "--size", "1280"}, "bad --size"},
        {{"--replay", "r", "--mode", "rush", "--out", "v.webm", "--size", "1281x720"}, "bad --size"},
        {{"--replay", "r", "--mode", "rush", "--out", "v.webm", "--size", "32x32"}, "bad --size"},
        {{"--replay", "r", "--mode", "rush", "--out", "v.webm", "--size", "8000x720"}, "bad --size"},
        {{"--replay", "r", "--mode", "rush", "--out", "v.webm", "--fps", "25"}, "bad --fps"},
        {{"--replay", "r", "--mode", "rush", "--out", "v.webm", "--fps", "120"}, "bad --fps"},
        {{"--replay", "r", "--mode", "rush", "--out", "v.webm", "--colour"}, "unknown option: --colour"},
        {{"--replay", "r", "--mode", "rush", "--out", "v.webm", "extra"}, "unexpected argument: extra"},
        {{"--replay", "r", "--mode", "rush", "--out"}, "--out needs a value"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"quorvex-video"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        argv.push_back(nullptr);
        const ParsedVideoLine p = parse_video_line(static_cast<int>(argv.size() - 1), const_cast<char**>(argv.data()));
        EXPECT_NE(p.error.find(c.says), std::string::npos) << c.says << " / " << p.error;
        EXPECT_EQ(p.error.find('\n'), std::string::npos);
        EXPECT_TRUE(p.error.ends_with(" (see --help)")) << p.error;
    }
}

TEST(VideoContainers, TheExtensionChoosesInAnyCase) {
    EXPECT_EQ(container_for("a/b/run.webm"), Container::webm);
    EXPECT_EQ(container_for("RUN.WebM"), Container::webm);
    EXPECT_EQ(container_for("run.mp4"), Container::mp4);
    EXPECT_EQ(container_for("run.avi"), std::nullopt);
    EXPECT_EQ(container_for("run"), std::nullopt);
    EXPECT_EQ(container_for("dir.webm/run"), std::nullopt);
    // This machine's FFmpeg has both.
    EXPECT_EQ(missing_encoders(Container::webm), "");
    EXPECT_EQ(missing_encoders(Container::mp4), "");
}

// ---- bad input: exit 2 with one line, nothing written

class VideoBadInput : public ::testing::Test {
protected:
    void SetUp() override { write(dir.path() / "still.txt", still_records(10)); }
    // Exit 2, one line naming the program, and the folder as it was.
    void expect_refused(const VideoOptions& o, const std::string& says) {
        const auto before = files_in(dir.path());
        const Written w = write_video(o);
        EXPECT_EQ(w.code, 2) << w.err;
        EXPECT_EQ(w.out, "");
        EXPECT_EQ(std::count(w.err.begin(), w.err.end(), '\n'), 1) << w.err;
        EXPECT_EQ(w.err.rfind("quorvex-video: ", 0), 0u) << w.err;
        EXPECT_NE(w.err.find(says), std::string::npos) << w.err;
        EXPECT_EQ(files_in(dir.path()), before);
    }
    TempDir dir;
};

TEST_F(VideoBadInput, AnUnreadableReplay) {
    expect_refused(options(dir.path() / "absent.txt", "rush", dir.path() / "v.webm"), "cannot read the replay file");
    expect_refused(options(dir.path(), "rush", dir.path() / "v.webm"), "cannot read the replay file");
}

TEST_F(VideoBadInput, AnUnknownMode) {
    expect_refused(options(dir.path() / "still.txt", "tetris", dir.path() / "v.webm"), "unknown mode: tetris");
}

TEST_F(VideoBadInput, AnExtensionItCannotMake) {
    expect_refused(options(dir.path() / "still.txt", "rush", dir.path() / "v.avi"), ".webm or .mp4");
}

TEST_F(VideoBadInput, AnOutputThatCannotBeWritten) {
    expect_refused(options(dir.path() / "still.txt", "rush", dir.path() / "no" / "such" / "v.webm"), "cannot write");
    fs::create_directory(dir.path() / "taken.webm");
    expect_refused(options(dir.path() / "still.txt", "rush", dir.path() / "taken.webm"), "it is a folder");
}

TEST(VideoStopped, ARunCutShortLeavesNothingAtTheOutputNorBesideIt) {
    TempDir dir;
    write(dir.path() / "rush.txt", golden_prefix("rush", 300));
    int asked = 0;
    const Written w =
        write_video(options(dir.path() / "rush.txt", "rush", dir.path() / "v.webm"), [&asked] { return ++asked > 40; });
    EXPECT_EQ(w.code, 130);
    EXPECT_NE(w.err.find("stopped"), std::string::npos) << w.err;
    EXPECT_EQ(w.out, "");
    EXPECT_GT(asked, 40);  // it did get going
    EXPECT_EQ(files_in(dir.path()), std::vector<std::string>{"rush.txt"});
}

TEST(VideoFileWriting, AFullDiskIsAnErrorNotAVideo) {
    std::vector<std::uint8_t> black(64 * 4 * 64, 0);
    std::vector<std::int16_t> quiet(2 * 1470, 0);
    EXPECT_THROW(
        {
            VideoFile f("/dev/full", Container::webm, 64, 64, 30);
            for (int k = 0; k < 60; ++k) {
                f.add_picture(black.data(), 64 * 4);
                f.add_sound(quiet.data(), 1470);
            }
            f.finish();
        },
        VideoError);
}

// ---- a clip of a still ship, as FFmpeg's own tools read it

class VideoClip : public ::testing::Test {
protected:
    static constexpr int records = 75;
    static void SetUpTestSuite() {
        dir = new TempDir;
        write(dir->path() / "still.txt", still_records(records));
        const Written w = write_video(options(dir->path() / "still.txt", "rush", dir->path() / "still.webm"));
        ASSERT_EQ(w.code, 0) << w.err;
        json = w.out;
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    static fs::path clip() { return dir->path() / "still.webm"; }
    static inline TempDir* dir = nullptr;
    static inline std::string json;
};

TEST_F(VideoClip, EndsWithTheRunnersLinePlusTheVideo) {
    const auto headless = run_replay((dir->path() / "still.txt").string(), *mode_by_id("rush"), PlatformKind::linux);
    ASSERT_TRUE(headless);
    std::string expected = to_json(*headless);
    expected.pop_back();
    expected += ",\"video\":\"" + clip().string() + "\"}\n";
    EXPECT_EQ(json, expected);
    EXPECT_EQ(headless->frames, records + 1);  // the frame that finds the file ended is drawn too
    // Nothing else is left beside it.
    EXPECT_EQ(files_in(dir->path()), (std::vector<std::string>{"still.txt", "still.webm"}));
}

TEST_F(VideoClip, HoldsOneVideoAndOneAudioStreamOfTheRightSizeFramesAndLength) {
    const Ran streams = run_command("ffprobe -v error -count_frames -show_entries stream=codec_type,codec_name,width,"
                                    "height,nb_read_frames -of csv=p=0 " + quoted(clip()));
    ASSERT_EQ(streams.status, 0);
    // One video stream and one audio stream, in that order.
    std::istringstream lines(streams.out);
    std::string video, audio, more;
    std::getline(lines, video);
    std::getline(lines, audio);
    EXPECT_FALSE(std::getline(lines, more)) << streams.out;
    const int frames = records + 1;
    EXPECT_EQ(video, "vp9,video,1280,720," + std::to_string(frames));
    EXPECT_EQ(audio.rfind("opus,audio,", 0), 0u) << audio;

    const Ran length = run_command("ffprobe -v error -show_entries format=duration -of csv=p=0 " + quoted(clip()));
    ASSERT_EQ(length.status, 0);
    // As long as its frames at 30 a second; Opus may pad its last packet by a few ms.
    EXPECT_NEAR(std::stod(length.out), frames / 30.0, 1.0 / 60) << length.out;
}

TEST(VideoMp4, IsH264AndAacWhereFFmpegHasThem) {
    TempDir dir;
    write(dir.path() / "still.txt", still_records(20));
    auto o = options(dir.path() / "still.txt", "endless", dir.path() / "still.mp4");
    o.width = 640;
    o.height = 360;
    const Written w = write_video(o);
    ASSERT_EQ(w.code, 0) << w.err;
    const Ran streams = run_command("ffprobe -v error -count_frames -show_entries stream=codec_name,width,height,"
                                    "nb_read_frames -of csv=p=0 " + quoted(dir.path() / "still.mp4"));
    EXPECT_EQ(streams.out.substr(0, streams.out.find('\n')), "h264,640,360,21");
    EXPECT_NE(streams.out.find("\naac"), std::string::npos) << streams.out;
}

// ---- the clip's pictures against the game's own drawing in a window

// 32-bit pixels (blue, green, red, unused) of two pictures of one size.
double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        for (int c = 0; c < 3; ++c) {
            const double d = double(a[i + c]) - double(b[i + c]);
            sum += d * d;
            ++n;
        }
    const double mse = sum / double(n);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The picture `frame` (from 0) of a video, decoded by ffmpeg to 32-bit pixels.
std::vector<std::uint8_t> decoded_picture(const fs::path& video, int frame) {
    const Ran r = run_command("ffmpeg -v error -i " + quoted(video) + " -vf 'select=eq(n\\," + std::to_string(frame) +
                              ")' -vframes 1 -f rawvideo -pix_fmt bgr0 -");
    return {r.out.begin(), r.out.end()};
}

// The step `frame` of a playback as the game draws it into a 1280 x 720 window on SDL's
// software renderer, `blend` of the way from the step before, the exit button left out as
// the video leaves it out.
std::vector<std::uint8_t> window_picture(const fs::path& replay, const ModeInfo& mode, int frame, double blend = 1) {
    testing::use_dummy_drivers();
    setenv("QUORVEX_RENDERER", "software", 1);
    SdlRuntime sdl(false);
    SdlWindow window(1280, 720);
    SdlCanvas canvas(window);
    LogAudio audio;
    FixedDisplay display;
    auto playback = ReplayPlayback::open(replay.string(), mode, PlatformKind::linux, canvas, audio, display);
    EXPECT_TRUE(playback);
    if (!playback) return {};
    playback->world().app.resw = 1280;
    playback->world().app.resh = 720;
    playback->enter_arena();
    if (auto* exit = playback->world().first<replayescape>()) exit->visible = false;
    for (int k = 0; k <= frame; ++k) playback->step();
    playback->world().draw(blend);
    return testing::window_bytes(window.renderer(), window.window());
}

TEST_F(VideoClip, APictureIsTheGamesOwnDrawingOfTheSameStep) {
    constexpr int frame = 60;  // the overlay is up by then, and the hazards are in
    const std::vector<std::uint8_t> game = window_picture(dir->path() / "still.txt", *mode_by_id("rush"), frame);
    const std::vector<std::uint8_t> video = decoded_picture(clip(), frame);
    ASSERT_EQ(game.size(), 1280u * 720u * 4u);
    ASSERT_EQ(video.size(), game.size());
    EXPECT_GT(testing::lit_pixels(game), 100000u);  // a scene, not a blank
    EXPECT_GE(psnr(game, video), 30.0);
    // And it is that step's, not a neighbour's: a picture off by one would pass 30 dB on a
    // still ship too, but falls well short of the right one.
    for (const int other : {frame - 1, frame + 1})
        EXPECT_GT(psnr(game, video), psnr(game, decoded_picture(clip(), other)) + 3) << other;
}

// At 60 pictures a second each step makes two: the one half way from the step before, as
// the window draws it between steps, then the step's own. The sound is as long as ever.
TEST(VideoSixty, TwoPicturesAStepTheFirstHalfWayTheSecondTheStepsOwn) {
    TempDir dir;
    constexpr int records = 75, frame = 60;
    write(dir.path() / "still.txt", still_records(records));
    auto o = options(dir.path() / "still.txt", "rush", dir.path() / "sixty.webm");
    o.fps = 60;
    const Written w = write_video(o);
    ASSERT_EQ(w.code, 0) << w.err;
    const fs::path clip = dir.path() / "sixty.webm";
    const Ran streams = run_command("ffprobe -v error -count_frames -select_streams v -show_entries "
                                    "stream=width,height,nb_read_frames,avg_frame_rate -of csv=p=0 " + quoted(clip));
    EXPECT_EQ(streams.out, "1280,720,60/1," + std::to_string(2 * (records + 1)) + "\n");
    const Ran length = run_command("ffprobe -v error -show_entries format=duration -of csv=p=0 " + quoted(clip));
    EXPECT_NEAR(std::stod(length.out), (records + 1) / 30.0, 1.0 / 60) << length.out;

    const fs::path replay = dir.path() / "still.txt";
    const std::vector<std::uint8_t> half = window_picture(replay, *mode_by_id("rush"), frame, 0.5);
    const std::vector<std::uint8_t> whole = window_picture(replay, *mode_by_id("rush"), frame);
    ASSERT_NE(half, whole) << "the hazards move within a step";
    const std::vector<std::uint8_t> first = decoded_picture(clip, 2 * frame), second = decoded_picture(clip, 2 * frame + 1);
    ASSERT_EQ(first.size(), half.size());
    ASSERT_EQ(second.size(), whole.size());
    EXPECT_GE(psnr(half, first), 30.0);
    EXPECT_GE(psnr(whole, second), 30.0);
    EXPECT_GT(psnr(half, first), psnr(half, second));
    EXPECT_GT(psnr(whole, second), psnr(whole, first));
}

// ---- the sound

// Mono power of 16-bit stereo samples over [from, to) seconds at `rate`.
double power(const std::vector<std::int16_t>& s, int rate, double from, double to) {
    const auto a = static_cast<std::size_t>(from * rate) * 2, b = static_cast<std::size_t>(to * rate) * 2;
    double sum = 0;
    for (std::size_t i = a; i < b && i < s.size(); ++i) sum += double(s[i]) * s[i];
    return sum / double(b - a);
}

TEST(VideoSound, ABlastIsHeardAtItsStep) {
    TempDir dir;
    // Where the golden Endless run sets off its first blast: asked of the game's rules.
    write(dir.path() / "endless.txt", golden_prefix("endless", 400));
    LogAudio log;
    RecordingCanvas canvas;
    canvas.recording = false;
    FixedDisplay display;
    auto playback = ReplayPlayback::open((dir.path() / "endless.txt").string(), *mode_by_id("endless"),
                                         PlatformKind::linux, canvas, log, display);
    ASSERT_TRUE(playback);
    playback->enter_arena();
    int blast = -1;
    for (int k = 0; !playback->over() && blast < 0; ++k) {
        log.log.clear();
        playback->step();
        for (const std::string& l : log.log)
            if (l.rfind("sound explosion", 0) == 0) blast = k;
    }
    ASSERT_GT(blast, 30) << "the golden run's first blast";
    // A clip that ends a second after it.
    write(dir.path() / "blast.txt", golden_prefix("endless", blast + 30));
    auto o = options(dir.path() / "blast.txt", "endless", dir.path() / "blast.webm");
    o.width = 320;
    o.height = 180;
    const Written w = write_video(o);
    ASSERT_EQ(w.code, 0) << w.err;
    const Ran pcm = run_command("ffmpeg -v error -i " + quoted(dir.path() / "blast.webm") +
                                " -f s16le -ac 2 -ar 48000 -");
    ASSERT_EQ(pcm.status, 0);
    std::vector<std::int16_t> s(pcm.out.size() / 2);
    std::memcpy(s.data(), pcm.out.data(), s.size() * 2);
    const double at = blast / 30.0;
    const double before = power(s, 48000, at - 0.5, at);
    const double after = power(s, 48000, at, at + 0.3);
    EXPECT_GT(after, 1e7);         // loud: an RMS above 3,000 of 32,767
    EXPECT_GT(after, 5 * before);  // and far louder than the music alone just before it
}

// ---- the program beside the game

// Polls as the game's frames do until the writing ends; the child's own progress lines
// say how far it is, so a stalled child shows as progress that never moves.
VideoMaker::State until_written(VideoMaker& maker, std::vector<double>& seen) {
    for (;;) {
        const VideoMaker::State s = maker.poll();
        if (s != VideoMaker::State::writing) return s;
        if (seen.empty() || seen.back() != maker.progress()) seen.push_back(maker.progress());
        usleep(1000);
    }
}

TEST(ChildVideo, TheProgramWritesTheReplayIntoTheSaveFoldersVideos) {
    TempDir save;
    write(save.path() / "rushreplay.txt", still_records(90));
    ChildVideoMaker maker(save.str(), QUORVEX_VIDEO_PROGRAM);
    maker.start("rushreplay.txt", "rush");
    std::vector<double> seen;
    ASSERT_EQ(until_written(maker, seen), VideoMaker::State::done);
    EXPECT_EQ(maker.poll(), VideoMaker::State::idle);  // told once
    ASSERT_EQ(maker.video().rfind("videos/rush-rushreplay-", 0), 0u) << maker.video();
    EXPECT_TRUE(maker.video().ends_with(".webm"));
    EXPECT_GT(fs::file_size(save.path() / maker.video()), 1000u);
    EXPECT_EQ(files_in(save.path() / "videos"), std::vector<std::string>{fs::path(maker.video()).filename().string()});
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LE(seen.back(), 1.0);
}

TEST(ChildVideo, AMissingProgramOrAFailedRunIsToldOnce) {
    TempDir save;
    {
        ChildVideoMaker maker(save.str(), "quorvex-video-not-installed-here");
        maker.start("rushreplay.txt", "rush");
        EXPECT_EQ(maker.poll(), VideoMaker::State::missing);
        EXPECT_EQ(maker.poll(), VideoMaker::State::idle);
    }
    // The program is there, the replay is not: it refuses, and nothing is left in videos/.
    ChildVideoMaker maker(save.str(), QUORVEX_VIDEO_PROGRAM);
    maker.start("rushreplay.txt", "rush");
    std::vector<double> seen;
    EXPECT_EQ(until_written(maker, seen), VideoMaker::State::failed);
    EXPECT_TRUE(files_in(save.path() / "videos").empty());
}

}  // namespace
}  // namespace quorvex
