// Watching a board entry's run from the leaderboards page: what the reader takes of a row,
// how a row is chosen and what it downloads, the playback of a good download, what such a
// playback leaves of the player's records (nothing), and what a download that cannot be
// had shows.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "arena/player.h"
#include "arena/touchpad.h"
#include "board_support.h"
#include "front_support.h"
#include "frontend/buttons.h"
#include "frontend/leaderboards.h"
#include "frontend/theatre.h"
#include "modes/gameover.h"
#include "platform/posix/line_reader.h"
#include "platform/zlib/packed_replay.h"
#include "replay_walk.h"
#include "runner/replay_runner.h"
#include "shared/board_reply.h"

namespace quorvex::testing {
namespace {

// ---- the reply's rows

TEST(BoardReplyWatch, ReadsTheMarkAndTheReplayAndAnOldBoardsRowsHaveNeither) {
    struct Case {
        const char* what;
        const char* body;
        bool verified;
        std::optional<std::int64_t> replay;
    };
    const Case cases[] = {
        {"an old board", R"([{"player":"Ace","score":10}])", false, std::nullopt},
        {"verified, with its replay", R"([{"player":"Ace","score":10,"verified":true,"replay":42}])", true, 42},
        {"unverified, no replay", R"([{"player":"Ace","score":10,"verified":false,"replay":null}])", false, std::nullopt},
        {"keys before the row's own", R"([{"replay":7,"verified":true,"player":"Ace","score":10}])", true, 7},
        {"a replay of 0, a number the board never gives", R"([{"player":"Ace","score":10,"replay":0}])", false, std::nullopt},
        {"the largest replay", R"([{"player":"Ace","score":10,"replay":9007199254740992}])", false, 9007199254740992},
        // Values of another kind are no mark and no replay, and the row still reads.
        {"a replay as text", R"([{"player":"Ace","score":10,"replay":"../../etc/passwd"}])", false, std::nullopt},
        {"a negative replay", R"([{"player":"Ace","score":10,"replay":-3}])", false, std::nullopt},
        {"a replay with a fraction", R"([{"player":"Ace","score":10,"replay":2.5}])", false, std::nullopt},
        {"a replay beyond 2^53", R"([{"player":"Ace","score":10,"replay":18446744073709551615}])", false, std::nullopt},
        {"verified as a number", R"([{"player":"Ace","score":10,"verified":1}])", false, std::nullopt},
        {"verified as text", R"([{"player":"Ace","score":10,"verified":"true"}])", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rows = read_board_reply(c.body);
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->size(), 1u);
        EXPECT_EQ((*rows)[0].player, "Ace");
        EXPECT_EQ((*rows)[0].score, 10);
        EXPECT_EQ((*rows)[0].verified, c.verified);
        EXPECT_EQ((*rows)[0].replay, c.replay);
    }
    // A nested value under a new key is no list of rows, as under any other key.
    EXPECT_FALSE(read_board_reply(R"([{"player":"Ace","score":10,"replay":{"id":3}}])"));
}

// ---- the page

std::string golden(std::string_view mode) {
    return read_all(std::filesystem::path(QUORVEX_SOURCE_DIR) / "tests" / "golden" / (std::string(mode) + ".replay"));
}

ReplayRecords records_of(std::string text) {
    auto held = std::make_shared<const std::string>(std::move(text));
    return [held] { return read_lines_of(*held); };
}

// Rows 1 and 3 keep their runs, row 2 does not.
const char* const endless_rows =
    R"([{"player":"Nova","score":5000,"verified":true,"replay":7},)"
    R"({"player":"Old","score":4000},)"
    R"({"player":"Zed","score":30,"verified":false,"replay":9}])";

struct Page {
    Page() {
        online.wire(h.world);
        h.boot();
        h.world.goto_screen(Screen::leaderboards);
        h.step();
        // The Endless board, as the player would open it.
        click<showendscores>(h);
        online.http.answer_last(200, endless_rows);
        h.step();
    }
    leadercontrol& table() { return h.only<leadercontrol>(); }
    boardentry* entry(int rank) {
        boardentry* found = nullptr;
        h.world.each<boardentry>([&](boardentry& e) {
            if (e.rank == rank) found = &e;
        });
        return found;
    }
    void click_row(int rank) {
        const FocusBox b = board_row_box(table(), rank);
        const double sx = b.left + 40, sy = (b.top + b.bottom) / 2;
        h.step(at_screen(h, sx, sy).touch_down());
        h.step(at_screen(h, sx, sy).touch_up());
    }
    // Chooses row 1 and answers its download with these records.
    void watch(std::string records) {
        click_row(1);
        ASSERT_EQ(online.http.gets.size(), 1u);
        online.http.answer_records(online.http.last, records_of(std::move(records)));
        h.step();
    }

    OnlineDoubles online;
    Harness h;
};

HttpGet download_of(std::int64_t replay) {
    return {test_endpoint, "/replay/" + std::to_string(replay), std::size_t{8} << 20, std::size_t{64} << 20};
}

TEST(BoardWatch, OnlyTheRowsWithARunCanBeChosenAndTheTableShowsTheMark) {
    Page p;
    EXPECT_EQ(p.h.world.count<boardentry>(), 2);
    ASSERT_NE(p.entry(1), nullptr);
    ASSERT_NE(p.entry(3), nullptr);
    EXPECT_EQ(p.entry(1)->replay, 7);
    EXPECT_EQ(p.entry(1)->mode, Mode::endless);
    // The verified row has its tick after the score: two short lines, and no other row has.
    const double after_score = p.table().x.raw() + 256;
    std::vector<double> ticks;
    for (const auto& c : p.h.canvas.calls)
        if (c.kind == DrawCall::Kind::line && c.x > after_score && c.x < after_score + 24) ticks.push_back(c.y);
    ASSERT_EQ(ticks.size(), 2u);
    for (const double y : ticks) EXPECT_NEAR(y, board_row_box(p.table(), 1).top + 8, 8);

    p.click_row(2);  // kept no run
    EXPECT_TRUE(p.online.http.gets.empty());
    // A press on one row and a release on another chooses neither.
    const FocusBox one = board_row_box(p.table(), 1), three = board_row_box(p.table(), 3);
    p.h.step(at_screen(p.h, one.left + 40, one.top + 8).touch_down());
    p.h.step(at_screen(p.h, three.left + 40, three.top + 8).touch_up());
    EXPECT_TRUE(p.online.http.gets.empty());

    // Under the nickname dialog no row takes a press.
    click<setname>(p.h);
    ASSERT_TRUE(p.h.world.exists<namedialog>());
    p.click_row(1);
    EXPECT_TRUE(p.online.http.gets.empty());
    p.h.step(Frame().pad_press(PadButton::b));
    ASSERT_FALSE(p.h.world.exists<namedialog>());

    // Another board's rows take the place of these.
    click<showrushscores>(p.h);
    p.online.http.answer_last(200, R"([{"player":"Ace","score":10}])");
    p.h.step();
    EXPECT_EQ(p.h.world.count<boardentry>(), 0);
}

TEST(BoardWatch, AClickTheKeysAndThePadEachDownloadTheChosenRowsRun) {
    {
        Page p;
        p.click_row(3);
        EXPECT_EQ(p.online.http.gets, std::vector<HttpGet>{download_of(9)});
        EXPECT_EQ(p.h.world.screen(), Screen::leaderboards);  // until the run has come
    }
    {
        // The keys' frame walks the four buttons, then the rows with runs, then the back button.
        Page p;
        leaderfocus& focus = p.h.only<leaderfocus>();
        p.h.step(Frame().press(Key::down));
        EXPECT_EQ(focus.focused(), p.h.world.first<setname>());
        for (int k = 0; k < 4; ++k) p.h.step(Frame().press(Key::down));
        EXPECT_EQ(focus.focused(), p.entry(1));
        p.h.step(Frame().press(Key::down));
        EXPECT_EQ(focus.focused(), p.entry(3));
        p.h.step(Frame().press(Key::down));
        EXPECT_EQ(focus.focused(), p.h.world.first<menu>());
        p.h.step(Frame().press(Key::up));
        p.h.step(Frame().press(Key::enter));
        EXPECT_EQ(p.online.http.gets, std::vector<HttpGet>{download_of(9)});
    }
    {
        Page p;
        for (int k = 0; k < 5; ++k) p.h.step(Frame().stick(0, 0.9), 4);
        EXPECT_EQ(p.h.only<leaderfocus>().focused(), p.entry(1));
        p.h.step(Frame().pad_press(PadButton::a));
        EXPECT_EQ(p.online.http.gets, std::vector<HttpGet>{download_of(7)});
    }
}

TEST(BoardWatch, TheFrameStaysOnItsControlWhenRowsComeAndGo) {
    Page p;
    click<showrushscores>(p.h);
    p.online.http.answer_last(200, "[]");
    p.h.step();
    leaderfocus& focus = p.h.only<leaderfocus>();
    p.h.step(Frame().press(Key::up));  // the last control: the back button
    ASSERT_EQ(focus.focused(), p.h.world.first<menu>());
    // Rows with runs come in ahead of the back button in the frame's order.
    click<showpacscores>(p.h);
    p.online.http.answer_last(200, endless_rows);
    p.h.step();
    EXPECT_EQ(focus.focused(), p.h.world.first<menu>());
    // And go again.
    click<showrushscores>(p.h);
    p.online.http.answer_last(200, "[]");
    p.h.step();
    EXPECT_EQ(focus.focused(), p.h.world.first<menu>());
}

TEST(BoardWatch, AGoodDownloadPlaysInItsArenaAsAPlaybackWithTheBadgeAndTheExitButton) {
    Page p;
    p.watch(still_records_of(honest_walk(40)));
    ASSERT_EQ(p.h.world.screen(), Screen::game);
    EXPECT_EQ(p.h.world.app.replaying, 1);
    EXPECT_TRUE(p.h.world.exists<replayescape>());
    EXPECT_FALSE(p.h.world.exists<toppad>());
    // The badge blinks in after its first 30 frames.
    p.h.step(32);
    bool badge = false;
    for (const auto& c : p.h.canvas.calls) badge |= c.kind == DrawCall::Kind::sprite && c.name == "replay_badge" && c.alpha > 0;
    EXPECT_TRUE(badge);
    // The records are the download's: 40 frames, then the result screen.
    while (p.h.world.screen() == Screen::game) p.h.step();
    EXPECT_EQ(p.h.world.screen(), Screen::gameover);
}

// The saves and files a run may touch, as they stand.
struct Records {
    explicit Records(Harness& h) {
        const std::vector<std::string_view> keys = {"hscore", "hmulti", "normplays", "bombs", "enemieskilled",
                                                    "lifetimenorm", "multipliers", "pointseaten"};
        for (const auto key : keys) saves.emplace_back(std::string(key), h.saved(key).raw());
        for (const auto* file : {"endreplay.txt", "endhsreplay.txt"}) files.push_back(read_all(h.dir.path() / file));
    }
    friend bool operator==(const Records&, const Records&) = default;
    std::vector<std::pair<std::string, double>> saves;
    std::vector<std::string> files;
};

TEST(BoardWatch, AWatchedRunAboveThePlayersBestKeepsNothingAndRestartPlaysTheSameDownload) {
    Page p;
    p.h.save("hscore", 10);  // the golden Endless run scores 40
    std::ofstream(p.h.dir.path() / "endreplay.txt") << still_records(3);
    std::ofstream(p.h.dir.path() / "endhsreplay.txt") << still_records(5);
    const Records before(p.h);
    const std::size_t posts = p.online.http.sent.size();

    p.watch(golden("endless"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(p.h.world.screen(), Screen::game);
        while (p.h.world.screen() == Screen::game) p.h.step();
        ASSERT_EQ(p.h.world.screen(), Screen::gameover);
        EXPECT_EQ(p.h.world.run.score, 40);
        EXPECT_EQ(p.h.world.run.oldhighscore, 0);  // no new best, no flourish
        p.h.step(30);  // the tally counts up to its end
        EXPECT_FALSE(p.h.world.exists<newhighscore>());
        EXPECT_EQ(Records(p.h), before);
        EXPECT_EQ(p.online.http.sent.size(), posts);
        // Restart: the same run again, from the same download.
        p.h.step(Frame().pad_press(PadButton::a));
    }
    EXPECT_EQ(p.online.http.gets.size(), 1u);

    // The result screen's back button leads back to the page, on the entry's board.
    while (p.h.world.screen() == Screen::game) p.h.step();
    p.h.step();
    click<menu>(p.h);
    ASSERT_EQ(p.h.world.screen(), Screen::leaderboards);
    EXPECT_EQ(p.h.world.app.scoretitle, "Endless");
    EXPECT_EQ(p.online.http.sent.back(), OnlineDoubles::ask_of(Mode::endless));
    EXPECT_EQ(p.h.world.app.replaying, 0);
    EXPECT_FALSE(p.h.world.app.boardreplay);
    EXPECT_FALSE(p.h.world.app.replay);
    EXPECT_EQ(Records(p.h), before);
}

TEST(BoardWatch, EscapeAndTheExitButtonReturnToThePageAndTheTheatreStaysTheTheatres) {
    {
        Page p;
        p.watch(still_records_of(honest_walk(200)));
        p.h.step(5);
        p.h.step(Frame().press(Key::escape));
        p.h.step(Frame().release(Key::escape));
        EXPECT_EQ(p.h.world.screen(), Screen::leaderboards);
    }
    {
        // With stick steering the exit button is the player's own playback's way to the
        // menu; a watched entry's still goes back to the page.
        Page p;
        p.h.world.app.tilt = 1;
        p.watch(still_records_of(honest_walk(200)));
        p.h.step(2);
        click<replayescape>(p.h);
        EXPECT_EQ(p.h.world.screen(), Screen::leaderboards);
        p.h.step();
        EXPECT_FALSE(p.h.world.app.boardreplay);
    }
    {
        Page p;
        p.h.world.app.tilt = 0;
        p.watch(still_records_of(honest_walk(200)));
        p.h.step(2);
        click<replayescape>(p.h);
        EXPECT_EQ(p.h.world.screen(), Screen::leaderboards);
        EXPECT_EQ(p.h.world.app.scoretitle, "Endless");
        // Then the player's own playback leads back to the Theatre, not here.
        p.h.world.goto_screen(Screen::replays);
        p.h.step();
        std::ofstream(p.h.dir.path() / "endreplay.txt") << still_records_of(honest_walk(200));
        click<endplayrecent>(p.h);
        ASSERT_EQ(p.h.world.screen(), Screen::game);
        p.h.step(Frame().press(Key::escape));
        p.h.step(Frame().release(Key::escape));
        EXPECT_EQ(p.h.world.screen(), Screen::replays);
    }
}

TEST(BoardWatch, ADownloadThatCannotBeHadShowsTheNoticeForSixtyFramesAndChangesNothingElse) {
    struct Case {
        const char* what;
        int status;
        std::optional<std::string> records;  // a 200 with these records
    };
    const Case cases[] = {
        {"no answer", 0, std::nullopt},
        {"not found", 404, std::nullopt},
        {"a 200 that did not unpack", 200, std::nullopt},
        {"no record at all", 200, std::string()},
        {"text that is no replay", 200, std::string("<html>not here</html>\n")},
        {"a first record no run makes", 200, record_lines(0, 0, 0, {500, 500})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page p;
        const auto rows = p.table().board_player;
        p.click_row(1);
        if (c.records)
            p.online.http.answer_records(p.online.http.last, records_of(*c.records));
        else
            p.online.http.answer(p.online.http.last, c.status, "");
        int shown = 0;
        for (int k = 0; k < 80; ++k) {
            p.h.step();
            shown += p.h.canvas.find_text("Replay not available") ? 1 : 0;
        }
        EXPECT_EQ(shown, ReplayNotice::frames);
        EXPECT_EQ(p.h.world.screen(), Screen::leaderboards);
        EXPECT_EQ(p.h.world.app.replaying, 0);
        EXPECT_FALSE(p.h.world.app.boardreplay);
        EXPECT_EQ(p.table().board_player, rows);
        EXPECT_EQ(p.h.world.app.scoretitle, "Endless");
    }
    // With no network at all the notice shows at the choice.
    Page p;
    p.h.world.http = nullptr;
    p.click_row(1);
    EXPECT_NE(p.h.canvas.find_text("Replay not available"), nullptr);
}

TEST(BoardWatch, AReplyToAnEarlierChoiceOrToAPostIsNotTheDownload) {
    Page p;
    p.click_row(1);
    const std::uint64_t first = p.online.http.last;
    p.click_row(3);
    p.online.http.answer_records(first, records_of(still_records_of(honest_walk(5))));
    p.h.step();
    EXPECT_EQ(p.h.world.screen(), Screen::leaderboards);
    EXPECT_FALSE(p.h.world.exists<replayunavailable>());
    p.online.http.answer_records(p.online.http.last, records_of(still_records_of(honest_walk(5))));
    p.h.step();
    EXPECT_EQ(p.h.world.screen(), Screen::game);
}

// ---- the command line takes a downloaded file

TEST(ReplayCommandWatch, APackedFileAsTheBoardServesItPlaysAsItsRecordsDo) {
    TempDir d;
    const auto path = d.path() / "board-7.replay";
    std::ofstream(path, std::ios::binary) << pack_replay(golden("rush"));
    std::string expected = read_all(std::filesystem::path(QUORVEX_SOURCE_DIR) / "tests" / "golden" / "rush.json");
    while (!expected.empty() && expected.back() == '\n') expected.pop_back();
    std::ostringstream out, err;
    EXPECT_EQ(replay_command(path.string(), "rush", PlatformKind::linux, out, err), 0);
    EXPECT_EQ(out.str(), expected + "\n");
    EXPECT_EQ(err.str(), "");
    // Cut short, it is no replay.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << pack_replay(golden("rush")).substr(0, 500);
    std::ostringstream out2, err2;
    EXPECT_EQ(replay_command(path.string(), "rush", PlatformKind::linux, out2, err2), 2);
}

}  // namespace
}  // namespace quorvex::testing
