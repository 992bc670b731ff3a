#include "platform/sdl/sdl_audio.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace quorvex {

namespace {

double steady_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The mixer's format; SDL converts to whatever the card wants.
constexpr int device_rate = 44100;

// Holds the device's lock for a scope: the mixer is shared with SDL's audio thread.
class Locked {
public:
    explicit Locked(SDL_AudioDeviceID d) : d_(d) {
        if (d_) SDL_LockAudioDevice(d_);
    }
    ~Locked() {
        if (d_) SDL_UnlockAudioDevice(d_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    SDL_AudioDeviceID d_;
};

// ALSA prints its own complaints on standard error (eight lines of them when a machine has
// no sound card) before SDL gives up on it; the game says what matters in one line of its
// own. SDL opens ALSA's library itself, and every opening of it in a process is the same
// library: a quiet handler set here is the one SDL's use of it sees. The library stays open.
void say_nothing(const char*, int, const char*, int, const char*, ...) {}

void quiet_alsa() {
    static const bool done = [] {
        void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!alsa) return false;  // no ALSA, nothing to quieten
        // Its handler's form, as the library declares it (its headers are not needed).
        using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(ErrorHandler);
        auto* set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
        if (!set) return false;
        set(&say_nothing);
        return true;
    }();
    (void)done;
}

}  // namespace

SdlAudio::SdlAudio(const SoundBank& bank, bool use_device, MusicChannel::Clock clock)
    : bank_(bank), channel_(clock ? std::move(clock) : MusicChannel::Clock(steady_seconds)), use_device_(use_device) {
    if (use_device_ && !open_device()) std::fprintf(stderr, "quorvex: no audio device, running silent\n");
}

SdlAudio::~SdlAudio() { close_device(); }

bool SdlAudio::open_device() {
    if (!subsystem_) {
        quiet_alsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        subsystem_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = device_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudio::fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    buffer_frames_ = have.samples > 0 ? have.samples : want.samples;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudio::close_device() {
    if (device_) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

void SdlAudio::fill(void* self, Uint8* stream, int bytes) {
    auto* a = static_cast<SdlAudio*>(self);
    a->last_fill_ = steady_seconds();
    a->mixer_.mix(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / 4);
}

void SdlAudio::reopen() {
    if (!use_device_) return;
    // Only the device: starting the sound system over would announce every card it finds,
    // and a card that is listed but will not open would have the game reopen every frame.
    if (device_) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (!open_device()) return;
    Locked lock(device_);
    mixer_.stop_sounds();
    attached_ = false;
    attach_music();
}

// A track played once that is picked up in its middle waits until this much past that point
// is made, so it does not run dry at once.
constexpr std::size_t made_ahead = device_rate / 10;

void SdlAudio::attach_music() {
    Locked lock(device_);
    const std::string& track = channel_.track();
    const bool wanted = !track.empty() && !channel_.finished();
    const SoundData* data = wanted ? bank_.track(track) : nullptr;
    const PackedTrack* packed = wanted && !data ? bank_.packed_track(track) : nullptr;
    if (packed && packed->frames_made() == 0) packed = nullptr;
    if (!data && !packed) {
        mixer_.stop_music();
        attached_ = false;
        return;
    }
    // A loop that comes late starts from its beginning, as if it had been asked for now.
    if (!heard_ && channel_.loops()) channel_.start_over();
    const auto at = static_cast<std::size_t>(std::llround(channel_.position() * device_rate));
    if (packed && !channel_.loops() && packed->frames_made() < std::min(packed->frames(), at + made_ahead)) {
        mixer_.stop_music();
        attached_ = false;
        return;
    }
    // Picked up in its middle (made late, or a new card), it comes in without a click; paused,
    // it waits silent where it is.
    if (data) mixer_.play_music(data, channel_.loops(), at, at > 0);
    else mixer_.play_music(packed, channel_.loops(), at, at > 0);
    if (channel_.paused()) mixer_.set_music_paused(true, true);
    attached_ = true;
    heard_ = true;
    attached_data_ = data;
    attached_packed_ = packed;
}

void SdlAudio::update() {
    const std::string& track = channel_.track();
    if (track.empty() || channel_.finished()) return;
    if (!attached_) {
        attach_music();
        return;
    }
    // The finished track in place of what was heard of it while it was made: the same
    // frames, so the mixer goes on from the frame it stands at, with no glide.
    const SoundData* data = bank_.track(track);
    const PackedTrack* packed = data ? nullptr : bank_.packed_track(track);
    if (data == attached_data_ && packed == attached_packed_) return;
    if (!data && !packed) return;
    Locked lock(device_);
    const std::size_t at = mixer_.music_frame();
    // Only where the two are the same frame for frame (a loop's opening, heard as it first
    // sounds, is not): a card plays on from what was heard until then.
    if (device_ && mixer_.music_on() && attached_packed_ && at < attached_packed_->same_from()) return;
    attached_data_ = data;
    attached_packed_ = packed;
    if (!mixer_.music_on()) return;  // a track played once that has just run out
    const bool paused = channel_.paused();
    if (data) mixer_.play_music(data, channel_.loops(), at, false);
    else mixer_.play_music(packed, channel_.loops(), at, false);
    if (paused) mixer_.set_music_paused(true, true);
}

void SdlAudio::play_music(std::string_view track, bool loop) {
    const double seconds = bank_.track_seconds(track);
    if (seconds <= 0 && unknown_.insert(std::string(track)).second)
        std::fprintf(stderr, "quorvex: no music called %.*s, playing on without it\n",
                     static_cast<int>(track.size()), track.data());
    // A bank still making the track makes it next.
    bank_.want(track);
    channel_.play(track, loop, seconds);
    attached_ = false;
    heard_ = false;
    attach_music();
}

void SdlAudio::stop_music() {
    channel_.stop();
    Locked lock(device_);
    mixer_.stop_music();
    attached_ = false;
}

void SdlAudio::pause_music() {
    channel_.pause();
    Locked lock(device_);
    mixer_.set_music_paused(channel_.paused());
}

void SdlAudio::resume_music() {
    channel_.resume();
    Locked lock(device_);
    mixer_.set_music_paused(channel_.paused());
}

bool SdlAudio::music_playing(std::string_view track) const { return channel_.playing(track); }

bool SdlAudio::music_paused() const { return channel_.paused(); }

void SdlAudio::play_sound(std::string_view sound, int priority) {
    if (!device_) return;
    // Null while the effects are still being made at start-up, and for a name with no sound.
    const SoundData* data = bank_.sound(sound);
    if (!data) return;
    Locked lock(device_);
    // The card mixes a buffer at a time; a sound starts as far into the next one as it was
    // asked for after the last, so the tally's tick on every frame keeps an even beat.
    const double since = steady_seconds() - last_fill_;
    const double frames = std::clamp(since * device_rate, 0.0, static_cast<double>(std::max(0, buffer_frames_ - 1)));
    mixer_.play_sound(data, priority, static_cast<std::size_t>(frames));
}

int SdlAudio::sounding() const {
    Locked lock(device_);
    return mixer_.sounding();
}

}  // namespace quorvex

namespace quorvex {

std::size_t SdlAudio::music_frame() const {
    Locked lock(device_);
    return mixer_.music_on() ? mixer_.music_frame() : 0;
}

}  // namespace quorvex
