#include "platform/sdl/sdl_audio.h"

#include <chrono>
#include <cstdio>
#include <cstring>


namespace quorvex {

namespace {

double steady_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}
void put_tag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// The PCM as a WAV file in memory: SDL_mixer loads music and chunks from it and converts
// to whatever format the device was opened with.
std::vector<std::uint8_t> wav_bytes(const SoundData& d) {
    const auto data_size = static_cast<std::uint32_t>(d.samples.size() * 2);
    const auto channels = static_cast<std::uint32_t>(d.channels);
    const auto rate = static_cast<std::uint32_t>(d.rate);
    std::vector<std::uint8_t> out;
    out.reserve(44 + data_size);
    put_tag(out, "RIFF");
    put32(out, 36 + data_size);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * channels * 2);
    put16(out, channels * 2);
    put16(out, 16);
    put_tag(out, "data");
    put32(out, data_size);
    for (const std::int16_t s : d.samples) put16(out, static_cast<std::uint16_t>(s));
    return out;
}

}  // namespace

SdlAudio::SdlAudio(bool use_device, MusicChannel::Clock clock, SoundBank bank)
    : bank_(bank),
      channel_(clock ? std::move(clock) : MusicChannel::Clock(steady_seconds)), use_device_(use_device) {
    if (use_device_ && !open_device()) std::fprintf(stderr, "quorvex: no audio device, running silent\n");
}

SdlAudio::~SdlAudio() { close_device(); }

bool SdlAudio::open_device() {
    if (!subsystem_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        subsystem_ = true;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) return false;
    Mix_AllocateChannels(sound_channels);
    open_ = true;
    return true;
}

void SdlAudio::close_device() {
    if (open_) {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
        for (auto& [name, m] : music_) Mix_FreeMusic(m);
        for (auto& [name, c] : chunks_) Mix_FreeChunk(c);
        music_.clear();
        chunks_.clear();
        wav_.clear();
        Mix_CloseAudio();
        open_ = false;
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

void SdlAudio::reopen() {
    if (!use_device_) return;
    close_device();
    if (!open_device()) return;
    // Pick the current track up again, from its start: the card missed the rest of it.
    if (!channel_.track().empty() && !channel_.finished()) {
        if (Mix_Music* m = music_for(channel_.track())) {
            Mix_PlayMusic(m, channel_.loops() ? -1 : 1);
            if (channel_.paused()) Mix_PauseMusic();
        }
    }
}

Mix_Music* SdlAudio::music_for(const std::string& track) {
    if (const auto it = music_.find(track); it != music_.end()) return it->second;
    const SoundData* data = bank_.find_track(track);
    if (!data) return nullptr;
    auto& bytes = wav_[track] = wav_bytes(*data);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Mix_Music* m = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
    if (m) music_.emplace(track, m);
    return m;
}

Mix_Chunk* SdlAudio::chunk_for(const std::string& sound) {
    if (const auto it = chunks_.find(sound); it != chunks_.end()) return it->second;
    const SoundData* data = bank_.find_sound(sound);
    if (!data) return nullptr;
    const auto bytes = wav_bytes(*data);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Mix_Chunk* c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (c) chunks_.emplace(sound, c);
    return c;
}

void SdlAudio::play_music(std::string_view track, bool loop) {
    const SoundData* data = bank_.find_track(track);
    channel_.play(track, loop, data ? data->seconds() : 0);
    if (!open_) return;
    if (Mix_Music* m = music_for(std::string(track))) Mix_PlayMusic(m, loop ? -1 : 1);
    else Mix_HaltMusic();
}

void SdlAudio::stop_music() {
    channel_.stop();
    if (open_) Mix_HaltMusic();
}

void SdlAudio::pause_music() {
    channel_.pause();
    if (open_) Mix_PauseMusic();
}

void SdlAudio::resume_music() {
    channel_.resume();
    if (open_) Mix_ResumeMusic();
}

bool SdlAudio::music_playing(std::string_view track) const { return channel_.playing(track); }

bool SdlAudio::music_paused() const { return channel_.paused(); }

void SdlAudio::play_sound(std::string_view sound, int priority) {
    if (!open_) return;
    Mix_Chunk* c = chunk_for(std::string(sound));
    if (!c) return;
    int ch = Mix_PlayChannel(-1, c, 0);
    if (ch < 0) {
        // Every channel sounds: the quietest claim gives way, if it is lower than ours.
        int lowest = -1;
        for (int i = 0; i < sound_channels; ++i)
            if (lowest < 0 || priority_[static_cast<std::size_t>(i)] < priority_[static_cast<std::size_t>(lowest)])
                lowest = i;
        if (lowest < 0 || priority_[static_cast<std::size_t>(lowest)] >= priority) return;
        Mix_HaltChannel(lowest);
        ch = Mix_PlayChannel(lowest, c, 0);
    }
    if (ch >= 0 && ch < sound_channels) priority_[static_cast<std::size_t>(ch)] = priority;
}

}  // namespace quorvex
