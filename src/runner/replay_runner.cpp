#include "runner/replay_runner.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <ostream>
#include <stdexcept>

#include "arena/killer.h"
#include "arena/player.h"
#include "frontend/screens.h"
#include "platform/posix/line_reader.h"
#include "platform/posix/regular_file.h"
#include "platform/zlib/packed_replay.h"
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

void recordcheck::end_step() {
    if (const player* ship = world().first<player>(); ship && ship->refusedrecord.on()) refused_ = true;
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

// Every replay file the arena asks for is the one being checked; nothing is written.
class PlaybackStorage final : public Storage {
public:
    explicit PlaybackStorage(RecordSource source) : source_(std::move(source)) {}
    std::unique_ptr<IniDocument> open_ini(std::string_view, const IniLayout&) override {
        return std::make_unique<MemoryIni>(keys_);
    }
    [[nodiscard]] bool exists(std::string_view) const override { return true; }
    std::unique_ptr<TextReader> open_read(std::string_view) override { return source_(); }
    std::unique_ptr<TextWriter> open_write(std::string_view) override { return nullptr; }
    bool copy(std::string_view, std::string_view) override { return false; }
    [[nodiscard]] std::string directory() const override { return {}; }
    // Nothing is written, so there is nothing to read back.
    FileBytes read_after_writes(std::string_view, std::size_t) override {
        std::promise<std::optional<std::string>> none;
        none.set_value(std::nullopt);
        return none.get_future().share();
    }
    bool flush() override { return true; }

private:
    RecordSource source_;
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

// A playback checks the rules and shows nothing: it never draws, and a draw that reached
// this canvas would be a fault, told at once.
class NoCanvas final : public Canvas {
public:
    void begin_frame(const ViewRect&) override { refuse(); }
    void sprite(const SpriteInfo&, int, double, double, double, double, double, Color, double) override { refuse(); }
    void rect(double, double, double, double, Color, double, bool) override { refuse(); }
    void line(double, double, double, double, Color, double, double) override { refuse(); }
    void text(Font, double, double, std::string_view, Align, Color, double, double, double) override { refuse(); }
    double text_width(Font, std::string_view) override { return refuse(); }
    double text_height(Font) override { return refuse(); }
    void layer(const LayerImage&, double, double, Color, double) override { refuse(); }
    void end_frame() override { refuse(); }
    [[nodiscard]] bool discards_everything() const override { return true; }

private:
    [[noreturn]] static double refuse() { throw std::logic_error("the replay runner draws nothing"); }
};

}  // namespace

struct ReplayPlayback::Parts {
    Parts(RecordSource source, const ModeInfo& m, PlatformKind kind, Canvas& canvas, Audio& audio, Display& display)
        : mode(m),
          storage(std::move(source)),
          world(Services{canvas, audio, storage, display, system}, kind, make_screen_table()) {}
    const ModeInfo& mode;
    TestSystem system;
    PlaybackStorage storage;
    World world;
    std::int64_t kills = 0;
    std::int64_t frames = 0;
    bool refused = false;  // the ship's playback refused a record
    // Going into the last frame: the ship was dead (Endless, Pacifism), or the clock had run
    // out (Rush).
    bool ending = false;
};

ReplayPlayback::ReplayPlayback(RecordSource source, const ModeInfo& mode, PlatformKind kind, Canvas& canvas,
                               Audio& audio, Display& display)
    : parts_(std::make_unique<Parts>(std::move(source), mode, kind, canvas, audio, display)) {
    parts_->world.start(Screen::boot);  // the program's start values, as for any run
}

ReplayPlayback::~ReplayPlayback() = default;

std::unique_ptr<ReplayPlayback> ReplayPlayback::open(const std::string& path, const ModeInfo& mode,
                                                     PlatformKind kind, Canvas& canvas, Audio& audio,
                                                     Display& display) {
    std::optional<RecordSource> records = records_of_file(path);
    if (!records) return nullptr;
    return std::make_unique<ReplayPlayback>(std::move(*records), mode, kind, canvas, audio, display);
}

void ReplayPlayback::enter_arena() {
    World& world = parts_->world;
    world.app.replaying = 1;
    world.app.replayrecent = 1;
    world.start(parts_->mode.arena);
    world.create<killcounter>(0, 0, parts_->kills);
    world.create<recordcheck>(0, 0, parts_->refused);
}

bool ReplayPlayback::over() const { return parts_->world.screen() != parts_->mode.arena; }

void ReplayPlayback::step() {
    // Every unpaused frame takes a record and nothing here pauses, so any file ends: at its
    // last record, at a record that is none, or with the run itself.
    static const InputFrame nothing{};
    World& world = parts_->world;
    const player* ship = world.first<player>();
    parts_->ending = parts_->mode.mode == Mode::rush ? world.run.timeup.on() : ship && ship->died.on();
    world.frame(nothing);
    parts_->frames += 1;
}

std::int64_t ReplayPlayback::frames() const { return parts_->frames; }

World& ReplayPlayback::world() { return parts_->world; }

ReplayResult ReplayPlayback::result() const {
    const World& world = parts_->world;
    const bool rush = parts_->mode.mode == Mode::rush;
    ReplayResult r;
    r.mode = &parts_->mode;
    r.frames = parts_->frames;
    r.kills = parts_->kills;
    r.score = world.run.score;
    r.multiplier = world.run.multiplier;
    if (!over()) {
        r.ended = "stopped";
    } else if (parts_->refused) {
        r.ended = "bad_record";
    } else if (world.run.stepx != 0) {
        r.ended = rush ? "time_up" : "death";
    } else if (parts_->ending) {
        // A tap or gamepad A on the ending run (a dead ship, or the ship after time-up) cut
        // its countdown short, which no record holds: the run ended with its last record, a
        // frame before this.
        r.ended = rush ? "time_up" : "death";
        r.frames -= 1;
    } else {
        r.ended = "replay_end";
    }
    return r;
}

std::optional<RecordSource> records_of_file(const std::string& path) {
    if (!open_line_reader(path)) return std::nullopt;
    if (!looks_packed(read_head(path, 2))) return RecordSource([path] { return open_line_reader(path); });
    const FileRead file = read_regular_file(path, largest_packed_replay);
    if (file.outcome != FileRead::Outcome::read) return std::nullopt;
    std::optional<std::string> records = unpack_replay(file.content, longest_records_bytes);
    if (!records) return std::nullopt;
    auto held = std::make_shared<const std::string>(std::move(*records));
    return RecordSource([held] { return read_lines_of(*held); });
}

std::optional<ReplayResult> run_replay(const std::string& path, const ModeInfo& mode, PlatformKind kind) {
    std::optional<RecordSource> records = records_of_file(path);
    if (!records) return std::nullopt;
    return run_playback(*records, mode, kind);
}

ReplayResult run_replay_bytes(const std::string& records, const ModeInfo& mode, PlatformKind kind,
                              const KeepGoing& keep_going) {
    return run_playback([&records] { return read_lines_of(records); }, mode, kind, keep_going);
}

ReplayResult run_playback(const RecordSource& source, const ModeInfo& mode, PlatformKind kind,
                          const KeepGoing& keep_going) {
    NoCanvas canvas;
    SilentAudio audio;
    FixedDisplay display;
    ReplayPlayback playback(source, mode, kind, canvas, audio, display);
    playback.enter_arena();
    while (!playback.over()) {
        if (keep_going && playback.frames() % 256 == 0 && !keep_going()) break;
        playback.step();
    }
    return playback.result();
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
