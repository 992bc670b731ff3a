#include "app/replay_runner.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <ostream>

#include "arena/killer.h"
#include "arena/player.h"
#include "frontend/screens.h"
#include "platform/posix/file_storage.h"
#include "platform/headless.h"

namespace quorvex {

void killcounter::end_step() {
    world().each<killer>([this](const killer& k) {
        if (!k.givenpoints.on()) return;
        if (std::find(counted_.begin(), counted_.end(), k.id()) != counted_.end()) return;
        counted_.push_back(k.id());
        total_ += 1;
    });
    // A blasted hazard lives on only for its short death animation: forget the gone ones.
    std::erase_if(counted_, [this](std::uint64_t id) { return !world().find_any(InstanceRef{id}); });
}

namespace {

std::string number_text(double v) {
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// The save file of a headless playback lives in memory and dies with it: checking a replay
// must neither read the player's records nor write them.
class MemoryIni final : public IniDocument {
public:
    using Keys = std::map<std::string, std::string, std::less<>>;
    explicit MemoryIni(Keys& keys) : keys_(keys) {}
    [[nodiscard]] double read_number(std::string_view section, std::string_view key,
                                     double fallback) const override {
        const auto it = keys_.find(name(section, key));
        if (it == keys_.end()) return fallback;
        double v = fallback;
        std::from_chars(it->second.data(), it->second.data() + it->second.size(), v);
        return v;
    }
    [[nodiscard]] std::string read_text(std::string_view section, std::string_view key,
                                        std::string_view fallback) const override {
        const auto it = keys_.find(name(section, key));
        return it == keys_.end() ? std::string(fallback) : it->second;
    }
    void write_number(std::string_view section, std::string_view key, double value) override {
        keys_[name(section, key)] = number_text(value);
    }
    void write_text(std::string_view section, std::string_view key, std::string_view value) override {
        keys_[name(section, key)] = std::string(value);
    }
    bool close() override { return true; }

private:
    static std::string name(std::string_view section, std::string_view key) {
        return std::string(section) + '\n' + std::string(key);
    }
    Keys& keys_;
};

// Every replay file the arena asks for is the one file being checked; nothing is written.
class PlaybackStorage final : public Storage {
public:
    explicit PlaybackStorage(std::string path) : path_(std::move(path)) {}
    std::unique_ptr<IniDocument> open_ini(std::string_view) override { return std::make_unique<MemoryIni>(keys_); }
    [[nodiscard]] bool exists(std::string_view) const override { return true; }
    std::unique_ptr<TextReader> open_read(std::string_view) override { return open_line_reader(path_); }
    std::unique_ptr<TextWriter> open_write(std::string_view) override { return nullptr; }
    bool copy(std::string_view, std::string_view) override { return false; }
    [[nodiscard]] std::string directory() const override { return {}; }
    bool flush() override { return true; }

private:
    std::string path_;
    MemoryIni::Keys keys_;
};

// Knows which track plays, as the game's rules ask; keeps no log, so a long playback does
// not pile up one.
class SilentAudio final : public Audio {
public:
    void play_music(std::string_view track, bool) override { music_ = track; }
    void stop_music() override { music_.clear(); }
    void pause_music() override {}
    void resume_music() override {}
    [[nodiscard]] bool music_playing(std::string_view track) const override { return music_ == track; }
    [[nodiscard]] bool music_paused() const override { return false; }
    void play_sound(std::string_view, int) override {}

private:
    std::string music_;
};

}  // namespace

struct ReplayPlayback::Parts {
    Parts(const std::string& path, const ModeInfo& m, PlatformKind kind, Canvas& canvas, Audio& audio,
          Display& display)
        : mode(m), storage(path), world(Services{canvas, audio, storage, display, system}, kind, make_screen_table()) {}
    const ModeInfo& mode;
    TestSystem system;
    PlaybackStorage storage;
    World world;
    std::int64_t kills = 0;
    std::int64_t frames = 0;
    bool dead = false;  // the ship, going into the last frame
};

ReplayPlayback::ReplayPlayback(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

ReplayPlayback::~ReplayPlayback() = default;

std::unique_ptr<ReplayPlayback> ReplayPlayback::open(const std::string& path, const ModeInfo& mode,
                                                     PlatformKind kind, Canvas& canvas, Audio& audio,
                                                     Display& display) {
    if (!open_line_reader(path)) return nullptr;
    auto parts = std::make_unique<Parts>(path, mode, kind, canvas, audio, display);
    parts->world.start(Screen::boot);  // the program's start values, as for any run
    return std::unique_ptr<ReplayPlayback>(new ReplayPlayback(std::move(parts)));
}

void ReplayPlayback::enter_arena() {
    World& world = parts_->world;
    world.app.replaying = 1;
    world.app.replayrecent = 1;
    world.start(parts_->mode.arena);
    world.create<killcounter>(0, 0, parts_->kills);
}

bool ReplayPlayback::over() const { return parts_->world.screen() != parts_->mode.arena; }

void ReplayPlayback::step() {
    // Every unpaused frame takes a record and nothing here pauses, so any file ends: at its
    // last record, at a line that is not a record, or with the run itself.
    static const InputFrame nothing{};
    World& world = parts_->world;
    const player* ship = world.first<player>();
    parts_->dead = ship && ship->died.on();
    world.frame(nothing);
    parts_->frames += 1;
}

World& ReplayPlayback::world() { return parts_->world; }

ReplayResult ReplayPlayback::result() const {
    const World& world = parts_->world;
    const ModeInfo& mode = parts_->mode;
    ReplayResult r;
    r.mode = &mode;
    r.frames = parts_->frames;
    r.kills = parts_->kills;
    r.score = world.run.score;
    r.multiplier = world.run.multiplier;
    if (world.run.stepx != 0) {
        r.ended = mode.mode == Mode::rush ? "time_up" : "death";
    } else if (mode.mode != Mode::rush && parts_->dead) {
        // A tap or gamepad A on the dead ship cut its countdown short, which no record
        // holds: the run ended in that death with its last record, a frame before this.
        r.ended = "death";
        r.frames -= 1;
    } else {
        r.ended = "replay_end";
    }
    return r;
}

std::optional<ReplayResult> run_replay(const std::string& path, const ModeInfo& mode, PlatformKind kind) {
    RecordingCanvas canvas;
    canvas.recording = false;
    SilentAudio audio;
    FixedDisplay display;
    const auto playback = ReplayPlayback::open(path, mode, kind, canvas, audio, display);
    if (!playback) return std::nullopt;
    playback->enter_arena();
    while (!playback->over()) playback->step();
    return playback->result();
}

std::string to_json(const ReplayResult& r) {
    std::string s = "{\"mode\":\"";
    s += r.mode ? r.mode->id : "";
    s += "\",\"frames\":" + std::to_string(r.frames);
    s += ",\"score\":" + number_text(r.score.raw());
    s += ",\"multiplier\":" + number_text(r.multiplier.raw());
    s += ",\"kills\":" + std::to_string(r.kills);
    s += ",\"ended\":\"" + r.ended + "\"}";
    return s;
}

int replay_command(const std::string& path, std::string_view mode_id, PlatformKind kind,
                   std::ostream& out, std::ostream& err) {
    const ModeInfo* mode = mode_by_id(mode_id);
    if (!mode) {
        err << "quorvex: unknown mode: " << mode_id << " (endless, rush or pacifism)\n";
        return 2;
    }
    const auto result = run_replay(path, *mode, kind);
    if (!result) {
        err << "quorvex: cannot read the replay file " << path << '\n';
        return 2;
    }
    out << to_json(*result) << '\n';
    return 0;
}

}  // namespace quorvex
