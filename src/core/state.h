#pragma once
// The two shared records: what one arena run needs, and what lives for the whole program.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/num.h"
#include "platform/storage.h"

namespace quorvex {

enum class PlatformKind : std::uint8_t { windows, macos, linux, ios, android, storeapp };

[[nodiscard]] constexpr bool is_desktop(PlatformKind k) {
    return k == PlatformKind::windows || k == PlatformKind::macos || k == PlatformKind::linux;
}
[[nodiscard]] constexpr bool is_phone(PlatformKind k) {
    return k == PlatformKind::ios || k == PlatformKind::android;
}
[[nodiscard]] std::string_view platform_name(PlatformKind k);

enum class Screen : std::uint8_t {
    boot, menu, game, rushgame, pacifism, gameover, rushgameover, pacgameover, stats, help,
    helppac, credits, options, replays, leaderboards, gamecenter, quitconfirm,
    count
};

[[nodiscard]] std::string_view screen_name(Screen s);

// The three ways to play. What each of them is (its screens, save keys, replay files, ...)
// is written once, in the mode table (shared/mode_table.h).
enum class Mode : std::uint8_t { endless, rush, pacifism };

struct RunState {
    Num score = 0;
    Num multiplier = 1;
    Num chaintimer = 0;
    Num chained = 0;
    Num pause = 0;
    Num stepx = 1;
    Num stepy = 1;
    Num rushdeath = 0;
    Num spawnenemy = 0;
    Num pointseaten = 0;
    Num rempoints = 100;
    Num oldhighscore = 0;
    Num mouseovermenu = 0;
    // Which mode runs: set by the run controller at run start, read by the arena's kinds.
    Mode mode = Mode::endless;
    // Rush: 1 once the clock has run out. The clock keeps it; the ship reads it here.
    Num timeup = 0;
};

// The one file the game keeps open across frames: the replay being played, or the last-run
// file being recorded. Closing it (or opening another) finishes the one open before.
class ReplayFile {
public:
    ReplayFile() = default;
    ReplayFile(ReplayFile&&) = default;
    ReplayFile& operator=(ReplayFile&&) = default;
    ~ReplayFile() { close(); }
    ReplayFile& operator=(std::unique_ptr<TextReader> r) {
        close();
        reading_ = std::move(r);
        return *this;
    }
    ReplayFile& operator=(std::unique_ptr<TextWriter> w) {
        close();
        writing_ = std::move(w);
        return *this;
    }
    // Closing when nothing is open does nothing.
    void close() {
        reading_.reset();
        if (writing_) writing_->close();
        writing_.reset();
    }
    void reset() { close(); }
    [[nodiscard]] TextReader* reading() const { return reading_.get(); }
    [[nodiscard]] TextWriter* writing() const { return writing_.get(); }
    explicit operator bool() const { return reading_ || writing_; }

private:
    std::unique_ptr<TextReader> reading_;
    std::unique_ptr<TextWriter> writing_;
};

struct AppState {
    ReplayFile replay;  // the replay file being played or recorded, or none
    Num replaying = 0;
    Num replayrecent = 0;
    // A board entry's run, downloaded to be watched: while it is set, a playback plays these
    // records and not the player's own files, and keeps nothing of what it scored.
    ReplayRecords boardreplay;
    std::string playername;
    std::string scoretitle;
    Num controlscale = 1;
    Num sliderdistance = 96;
    Num tilt = 1;
    Num resw = 0;
    Num resh = 0;
    Num fullscreen = 0;
    Num resset = 0;
    Num musicmute = 0;
    Num soundmute = 0;
    Num playtime = 0;
    Num gclogin = 0;
    Num gpi = 0;
    Num selectorpos = 1;
    Num hue = 0;
    Num leftright = 0;
    Num helpchain = 0;
    Num helprem = 100;
    Num logohover = 0;
    Num planetrotation = 0;
};

// Whether the playback under way is of a board entry's run, not of one of the player's own.
[[nodiscard]] inline bool watching_board_entry(const AppState& a) { return a.replaying.on() && a.boardreplay; }

// Where leaving a playback leads: the leaderboards page for a board entry's run, the
// Theatre for the player's own.
[[nodiscard]] inline Screen playback_home(const AppState& a) {
    return a.boardreplay ? Screen::leaderboards : Screen::replays;
}

}  // namespace quorvex
