// Quorvex: the SDL platform wired to the World, and the frame loop.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "platform/posix/frame_file.h"
#include "app/frame_stats.h"
#include "app/controller_mappings.h"
#include "app/presentation.h"
#include "runner/replay_runner.h"
#include "app/window_icon.h"
#include "art/catalogue.h"
#include "audio/library.h"
#include "core/world.h"
#include "frontend/display_setup.h"
#include "frontend/screens.h"
#include "shared/board.h"
#include "platform/curl/curl_http.h"
#include "platform/posix/child_video.h"
#include "platform/posix/board_config.h"
#include "platform/posix/cache_folder.h"
#include "platform/posix/file_storage.h"
#include "platform/posix/quit_signals.h"
#include "platform/posix/save_directory.h"
#include "platform/sdl/display_lost.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_canvas.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/paint_ahead.h"
#include "platform/sdl/sdl_window.h"

#ifndef QUORVEX_PLATFORM
#define QUORVEX_PLATFORM "linux"
#endif
// The online board this build posts to; empty: none, and nothing is ever sent.
#ifndef QUORVEX_BOARD_ENDPOINT
#define QUORVEX_BOARD_ENDPOINT ""
#define QUORVEX_BOARD_TAG_RUSH ""
#define QUORVEX_BOARD_TAG_ENDLESS ""
#define QUORVEX_BOARD_TAG_PACIFISM ""
#endif

namespace quorvex {
namespace {

// The build says which kind of game this is; a desktop Linux build unless told otherwise.
PlatformKind build_platform() {
    constexpr std::string_view wanted = QUORVEX_PLATFORM;
    for (int k = 0; k <= static_cast<int>(PlatformKind::storeapp); ++k)
        if (platform_name(static_cast<PlatformKind>(k)) == wanted) return static_cast<PlatformKind>(k);
    return PlatformKind::linux;
}

// The build's board, then whatever the player's own settings file says instead.
BoardSettings board_settings() {
    BoardSettings s;
    s.set(BoardSettings::endpoint_setting, QUORVEX_BOARD_ENDPOINT);
    s.set(mode_info(Mode::rush).board_tag_setting, QUORVEX_BOARD_TAG_RUSH);
    s.set(mode_info(Mode::endless).board_tag_setting, QUORVEX_BOARD_TAG_ENDLESS);
    s.set(mode_info(Mode::pacifism).board_tag_setting, QUORVEX_BOARD_TAG_PACIFISM);
    s.apply(read_board_config(board_config_path()));
    return s;
}

// Every view size the screens use, once each.
std::vector<std::pair<double, double>> view_sizes(const ScreenTable& screens) {
    std::vector<std::pair<double, double>> out;
    for (const ScreenDef& d : screens)
        if (const std::pair v{d.view_w.raw(), d.view_h.raw()}; std::find(out.begin(), out.end(), v) == out.end())
            out.push_back(v);
    return out;
}

// Every duration in the game is counted in these frames.
using Frame = std::chrono::duration<std::int64_t, std::ratio<1, 30>>;
// After a stall (a dragged window, a suspended laptop) the game catches up at most this
// many frames at once and lets the rest go, rather than racing through seconds of play.
constexpr int max_catch_up = 5;

int run(bool frame_stats, const CommandLine& options) {
    // First of all, so that the menu's images are being painted while SDL starts.
    PaintAhead paintings(sprites_in_order_of_need());
    SdlRuntime sdl;
    // Without a save directory the game plays on, saving nothing, and says so once.
    const SaveDirectory where = save_directory();
    if (where.path.empty()) std::fprintf(stderr, "quorvex: no save directory (%s); playing without saving\n", where.problem.c_str());
    FileStorage storage(where.path);
    // The save directory's other files: screenshots, the player's controller mappings.
    const std::string dir = storage.saving() ? where.path : std::string();
    // A sync of the save can take tens of milliseconds: it happens beside the frames.
    storage.write_in_background();
    SdlWindow window(854, 480);
    window.set_icon(window_icon_png());
    SdlDisplay display(window);
    // Shown as the main menu's first opening will set it up, so the window never jumps.
    const WindowSetup opening = opening_window(build_platform(), display, storage);
    display.set_window_size(opening.w, opening.h);
    window.show();
    // Full screen only takes on a window that is on the screen.
    if (opening.fullscreen) display.set_fullscreen(true);
    SdlCanvas sdl_canvas(window);
    ClockedCanvas canvas(sdl_canvas);
    sdl_canvas.take_paintings_from(paintings);
    const ScreenTable screens = make_screen_table();
    sdl_canvas.stretch_ahead(view_sizes(screens), tiled_backgrounds());
    // The music and effects are made (or read from the disk) on a worker while the menu runs.
    CacheFolder music_cache(cache_directory());
    AudioLibrary sounds(true, AudioLibrary::Keep::cached, &music_cache);
    SdlAudio audio(sounds);
    SdlSystem system;
    SdlInput input(controller_mappings(dir));

    // Clocked, for the frame stats' account of where a slow frame's time went.
    ClockedAudio clocked_audio(audio);
    ClockedStorage clocked_storage(storage);
    World world(Services{canvas, clocked_audio, clocked_storage, display, system}, build_platform(), screens);
    const BoardSettings board = board_settings();
    // Without an address there is nothing to send, and no network thread either.
    std::optional<CurlHttp> http;
    if (!board.endpoint().empty()) world.http = &http.emplace();
    use_board(world, &board);
    world.textentry = &input;
    // The Theatre's videos come from quorvex-video, a package of its own, run beside the game.
    ChildVideoMaker videos(dir);
    world.videomaker = &videos;
    catch_quit_signals();
    on_display_lost([&storage] { storage.drain(); });
    // The pointer is read in the view the next frame runs in.
    input.set_pointer_map([&](double wx, double wy, double& vx, double& vy) {
        window.window_to_view(wx, wy, world.view.w, world.view.h, vx, vy);
    });
    world.start(Screen::boot);
    const Presentation shown = Presentation::choose(window.refresh_rate(), window.vsync(), options.present_rate,
                                                    options.no_interpolation || no_interpolation_by_environment());
    FrameFile frame_file = FrameFile::from_environment();  // for the end-to-end tests

    using Clock = std::chrono::steady_clock;
    using Span = std::common_type_t<Clock::duration, Frame>;
    auto last = Clock::now();
    // The first frame is due at once, and so is the second: the first is the boot screen,
    // which draws nothing and hands over to the main menu, and a player should not wait a
    // frame's time for the menu's first frame behind it.
    Span owed = Frame(2);
    std::optional<FrameStats> stats;
    if (frame_stats) stats.emplace();
    canvas.clock_each_call(frame_stats);
    PresentStats presents(shown.rate);
    const auto present_period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / shown.rate));
    auto present_due = last;  // when the next picture between the steps is to reach the screen
    while (!system.quit_requested()) {
        const auto now = Clock::now();
        owed += now - last;
        last = now;
        // When the first frame of this round fell due.
        const auto due = now - std::chrono::duration_cast<Clock::duration>(owed - Frame(1));

        int steps = 0;
        Screen drawn = world.screen();  // the screen the shown frame draws
        while (owed >= Frame(1) && steps < max_catch_up && !system.quit_requested()) {
            FrameParts parts;
            if (stats) stats->input_begins();
            const auto input_began = Clock::now();
            const InputFrame in = input.poll();
            const PlatformRequests& req = input.requests();
            if (req.toggle_fullscreen) window.toggle_fullscreen();
            if (req.screenshot) window.request_screenshot(dir);
            if (req.audio_device_removed || (req.audio_device_added && !audio.has_device())) audio.reopen();
            if (req.quit || quit_signalled()) system.quit();
            audio.update();
            drawn = world.screen();
            parts.input = Clock::now() - input_began;
            if (stats) stats->frame_begins(drawn);
            world.frame(in);
            frame_file.frame_done(screen_name(world.screen()));
            if (stats) {
                canvas.take_parts(parts);
                clocked_storage.take_parts(parts);
                clocked_audio.take_parts(parts);
                if (world.screen() != drawn) parts.next = world.screen();
                stats->frame_ends(canvas.take(), std::move(parts));
            }
            owed -= Frame(1);
            ++steps;
        }
        if (owed >= Frame(1)) owed = owed % Frame(1);
        if (!shown.interpolate) {
            // Each step drawn once, as it stands; only the last of the steps is drawn: steps
            // caught up after a stall are not.
            if (steps > 0) {
                if (stats) stats->present_begins();
                world.draw();
                window.present();
                if (stats) stats->present_ends(due, drawn == Screen::menu);
                if (stats && stats->started()) presents.presented(Clock::now(), due);
            }
            if (!system.quit_requested()) {
                const auto wake = last + std::chrono::duration_cast<Clock::duration>(Frame(1) - owed);
                std::this_thread::sleep_until(wake);
                if (stats) stats->woke(Clock::now() - wake);
            }
            continue;
        }
        // A picture in every round, of the moment as far past the last step as the clock is
        // into the next one: the steps' motion shown at the display's pace, a step behind.
        if (stats && steps > 0) stats->present_begins();
        const auto drawn_at = Clock::now();
        const double blend = std::min(1.0, std::chrono::duration<double>(owed + (drawn_at - last)) / Frame(1));
        world.draw(blend);
        window.present();
        const auto on_screen = Clock::now();
        if (stats && steps > 0) stats->present_ends(due, drawn == Screen::menu);
        if (stats && stats->started()) presents.presented(on_screen, present_due);
        // The display's vsync paces the presents where it has one; the loop's timer otherwise.
        // A round that fell behind starts the count again rather than rushing to catch up.
        present_due = shown.timed ? present_due + present_period : on_screen + present_period;
        if (present_due < on_screen) present_due = on_screen + present_period;
        if (!system.quit_requested()) {
            // Half a refresh short where vsync waits for the rest, leaving the drawing its
            // time; on time where the timer paces.
            const auto wake = shown.timed ? present_due : present_due - present_period / 2;
            std::this_thread::sleep_until(wake);
            if (stats) stats->woke(Clock::now() - wake);
        }
    }
    if (stats) {
        stats->print(stderr);
        presents.print(stderr, shown);
    }
    return 0;
}

}  // namespace
}  // namespace quorvex

namespace quorvex {
namespace {

int run_command_line(int argc, char** argv) {
    const ParsedCommandLine line = parse_command_line(argc, argv);
    if (!line.ok()) {
        std::fprintf(stderr, "quorvex: %s\n", line.error.c_str());
        return usage_error;
    }
    if (line.options.help || line.options.version) {
        std::cout << (line.options.help ? usage_text() : version_text());
        return 0;
    }
    try {
        // A replay check needs no window, no sound and no save directory.
        if (line.options.replay)
            return replay_command(*line.options.replay, *line.options.mode, build_platform(), std::cout, std::cerr);
        return run(line.options.frame_stats || frame_stats_wanted_by_environment(), line.options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvex: %s\n", e.what());
        return 1;
    }
}

}  // namespace
}  // namespace quorvex

int main(int argc, char** argv) {
    const int code = quorvex::run_command_line(argc, argv);
    // The standard streams share stdout's buffer: its flush is the answer's last write.
    std::cout.flush();
    return quorvex::flushed_or_failed(code, stdout, stderr);
}
