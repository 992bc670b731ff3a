// The music and effects are made by code at every start: how long each track takes to make,
// how long all the effects take, and how long the game takes from nothing to its first menu
// frame with the making going on beside it (the menu must never wait for it).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <random>
#include <thread>

#include "audio/library.h"
#include "audio/packed_track.h"
#include "audio/tracks.h"
#include "core/world.h"
#include "frontend/screens.h"
#include "platform/posix/cache_folder.h"
#include "platform/posix/file_storage.h"
#include "platform/headless.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_canvas.h"
#include "platform/sdl/sdl_window.h"

namespace quorvex {
namespace {

void make_track(benchmark::State& state, Song (*song)()) {
    const std::atomic<bool> never{false};
    double seconds = 0;
    for (auto _ : state) {
        const SoundData d = render_song(song(), never);
        seconds = d.seconds();
        benchmark::DoNotOptimize(d.samples.data());
    }
    state.counters["track_s"] = seconds;
}
void BM_MakeMenuTrack(benchmark::State& s) { make_track(s, menu_song); }
void BM_MakeEndlessTrack(benchmark::State& s) { make_track(s, endless_song); }
void BM_MakeRushTrack(benchmark::State& s) { make_track(s, rush_song); }
void BM_MakePacifismTrack(benchmark::State& s) { make_track(s, pacifism_song); }
BENCHMARK(BM_MakeMenuTrack)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MakeEndlessTrack)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MakeRushTrack)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MakePacifismTrack)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_MakeAllEffects(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string_view name : AudioLibrary::sound_names()) {
            const SoundData d = render_effect(name);
            benchmark::DoNotOptimize(d.samples.data());
        }
}
BENCHMARK(BM_MakeAllEffects)->Unit(benchmark::kMillisecond);

// The whole library on its worker, until the last track is there.
void BM_MakeEverythingInTheBackground(benchmark::State& state) {
    for (auto _ : state) {
        const AudioLibrary lib;
        lib.wait();
    }
}
BENCHMARK(BM_MakeEverythingInTheBackground)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The process's high-water resident size in MiB; `reset` starts it again from what is held now.
double resident_peak_mb(bool reset) {
    if (reset) std::ofstream("/proc/self/clear_refs") << "5";
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:")) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

// The most memory the library holds at once while it makes everything, above what the
// process held before (its finished tracks and effects included): the music's share of the
// game's peak.
// Argument 0: tracks kept as plain samples; 1: packed in memory; 2: packed into files kept
// between starts, as the game keeps them, on a first start (nothing kept yet); 3: the same
// on a later start (everything kept).
void BM_MemoryHeldMakingEverything(benchmark::State& state) {
    const auto keep = state.range(0) == 0   ? AudioLibrary::Keep::samples
                      : state.range(0) == 1 ? AudioLibrary::Keep::packed
                                            : AudioLibrary::Keep::cached;
    const auto cache = std::filesystem::temp_directory_path() /
                       ("quorvex-bench-cache-" + std::to_string(std::random_device{}()));
    // A later start finds what an earlier one kept.
    CacheFolder folder(cache.string());
    if (state.range(0) == 3) AudioLibrary(false, keep, &folder).wait();
    double held = 0, kept = 0;
    for (auto _ : state) {
        const double before = resident_peak_mb(true);
        const AudioLibrary lib(true, keep, &folder);
        lib.wait();
        held = resident_peak_mb(false) - before;
        std::size_t bytes = 0;
        for (const std::string_view name : AudioLibrary::track_names()) {
            if (const SoundData* d = lib.track(name)) bytes += d->samples.size() * 2;
            if (const auto* p = dynamic_cast<const FlacTrack*>(lib.packed_track(name))) bytes += p->packed_bytes();
        }
        for (const std::string_view name : AudioLibrary::sound_names()) bytes += lib.sound(name)->samples.size() * 2;
        kept = static_cast<double>(bytes) / (1024.0 * 1024.0);
    }
    state.counters["peak_held_mb"] = held;
    state.counters["finished_mb"] = kept;
    std::error_code ec;
    std::filesystem::remove_all(cache, ec);
}
BENCHMARK(BM_MemoryHeldMakingEverything)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// From nothing to the first menu frame drawn, as the program starts: SDL (its dummy video and
// sound drivers), the sound library's workers starting, the window and renderer, the World,
// the boot screen and the menu's first frame. The workers go on afterwards; stopping them is
// not part of the start.
// A bank with nothing in it: the same start without any synthesis, to tell its cost apart.
class NoSounds final : public SoundBank {
public:
    const SoundData* track(std::string_view) const override { return nullptr; }
    const SoundData* sound(std::string_view) const override { return nullptr; }
    double track_seconds(std::string_view) const override { return 0; }
};

template <class Bank>
void boot_to_first_menu_frame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto dir = std::filesystem::temp_directory_path() / ("quorvex-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        SdlRuntime sdl(false);
        const Bank sounds;
        SdlAudio audio(sounds);
        SdlWindow window(854, 480);
        SdlCanvas canvas(window);
        FileStorage storage(dir.string());
        HeadlessDevices rest;
        World world(Services{canvas, audio, storage, rest.display, rest.system}, PlatformKind::linux,
                    make_screen_table());
        world.start(Screen::boot);
        const InputFrame none{};
        audio.update();
        world.frame(none);  // the boot step: on to the menu
        audio.update();
        world.frame(none);  // the menu's first frame
        window.present();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (world.screen() != Screen::menu) state.SkipWithError("not at the menu");
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
void BM_BootToFirstMenuFrameWithSynthesis(benchmark::State& s) { boot_to_first_menu_frame<AudioLibrary>(s); }
void BM_BootToFirstMenuFrameWithoutSynthesis(benchmark::State& s) { boot_to_first_menu_frame<NoSounds>(s); }
BENCHMARK(BM_BootToFirstMenuFrameWithSynthesis)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_BootToFirstMenuFrameWithoutSynthesis)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// From the first menu frame to the menu track's first note coming out of the card, on a
// first start (nothing kept on the disk), the game's own way: the library made first, then
// the window, the boot frame and the menu's first frame, then a frame every 1/30 s, each
// passing the music on as the game's loop does. SDL's dummy card takes its frames at the pace
// of a real one. Counter: first_note_ms, the silence at the menu in ms.
// Argument 0: the menu's own track. 1: the player goes straight into Pacifism at the menu's
// first frame (its track asked for then); 2: the same with Rush. Counter started_at_s: where
// in its track the music came in (a loop from its start, Rush where the clock has reached).
void BM_FirstMenuNoteOnAFirstStart(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto base = std::filesystem::temp_directory_path() / ("quorvex-bench-" + std::to_string(std::random_device{}()));
    double worst = 0, total = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto dir = base / std::to_string(runs);
        std::filesystem::create_directories(dir / "save");
        SdlRuntime sdl(false);
        CacheFolder cache((dir / "cache").string());
        const AudioLibrary sounds(true, AudioLibrary::Keep::cached, &cache);
        SdlAudio audio(sounds);
        SdlWindow window(854, 480);
        SdlCanvas canvas(window);
        FileStorage storage((dir / "save").string());
        HeadlessDevices rest;
        World world(Services{canvas, audio, storage, rest.display, rest.system}, PlatformKind::linux,
                    make_screen_table());
        world.start(Screen::boot);
        const InputFrame none{};
        audio.update();
        world.frame(none);  // the boot step: on to the menu
        audio.update();
        world.frame(none);  // the menu's first frame
        window.present();
        const auto menu = std::chrono::steady_clock::now();
        if (state.range(0) == 1) audio.play_music("music_pacifism", true);
        if (state.range(0) == 2) audio.play_music("music_rush", false);
        auto next = menu;
        double waited = -1;
        double started_at = 0;
        while (waited < 0) {
            next += std::chrono::microseconds(33333);
            std::this_thread::sleep_until(next);
            audio.update();
            if (audio.music_frame() > 0) {
                waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - menu).count();
                started_at = static_cast<double>(audio.music_frame()) / 44100;
                break;
            }
            if (state.range(0) == 0) world.frame(none);
            window.present();
            if (std::chrono::steady_clock::now() - menu > std::chrono::seconds(30)) {
                state.SkipWithError("no menu music within 30 s");
                break;
            }
        }
        state.SetIterationTime(waited);
        worst = std::max(worst, waited);
        state.counters["started_at_s"] = started_at;
        total += waited;
        ++runs;
    }
    state.counters["first_note_ms"] = 1000 * total / std::max(1, runs);
    state.counters["worst_ms"] = 1000 * worst;
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
}
BENCHMARK(BM_FirstMenuNoteOnAFirstStart)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace
}  // namespace quorvex
