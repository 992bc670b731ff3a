// The leaderboards page against a scripted board: what it asks for and when, how a reply
// fills the table and which replies cannot, the nickname dialog, the keyboard focus, and
// what travels in a request.
#include <string>
#include <vector>

#include "board_support.h"
#include "front_support.h"
#include "frontend/buttons.h"
#include "frontend/leaderboards.h"
#include "shared/board_reply.h"

namespace quorvex::testing {
namespace {

// Drives the leaderboards page through real frames with scripted online services, then checks what
// was asked for, what the table holds and what the last frame drew. Tests of the page build a
// fresh Page, which wires the doubles before it enters the screen, because the first request goes
// out on entry. A reply given through online.http reaches the table on the following step, so the
// tests answer, step and only then look. Dialog extends Page with the nickname box already open.
// The request tests near the end enter a result screen on a bare Harness instead, and the last
// test needs no world at all.
struct Page {
    explicit Page(PlatformKind kind = PlatformKind::linux) : h(kind) {
        online.wire(h.world);
        h.world.app.playername = "Vex";
        h.enter(Screen::leaderboards);
    }
    leadercontrol& table() { return h.only<leadercontrol>(); }
    // The texts drawn in the last frame on the row of rank i (1 to 10), left to right.
    std::vector<std::string> row(int i) {
        // Rank i is drawn 15 + 28 * i below the table's own y, so rank 1 sits at y + 43 and rank
        // 10 at y + 295. The match on y below is exact, so a change to the table's spacing has to
        // be made here too.
        const double y = table().y.raw() + 15 + 28 * i;
        std::vector<std::string> out;
        for (const auto& c : h.canvas.calls)
            if (c.kind == DrawCall::Kind::text && c.y == y && c.font == Font::small && !c.name.empty())
                out.push_back(c.name);  // an empty name draws nothing
        return out;
    }
    // Picks the heading out by height alone, 104 below the top of the view, and gives null when no
    // text was drawn there. The pointer leads into canvas.calls, so tests fetch it anew after each
    // frame rather than keep it.
    const DrawCall* heading() {
        for (const auto& c : h.canvas.calls)
            if (c.kind == DrawCall::Kind::text && c.y == h.world.view.y + 104) return &c;
        return nullptr;
    }

    // Declared before the harness so that it is built first and destroyed last: h.world is wired
    // to these doubles and must not outlive them.
    OnlineDoubles online;
    Harness h;
};

// The scores are deliberately out of order: 2000 comes before 1234567, and the tests expect them
// at ranks 1 and 2, so the page shows the list as the board sent it and does no sorting. The zero
// in the third row serves the test of a row without a score.
const char* const three_rows =
    R"([{"player":"AcePilot20","score":2000},{"player":"Nova","score":1234567},{"player":"Zed","score":0}])";

TEST(LeaderboardsPage, OpensEmptyOnRushAndAsksForRushOnce) {
    Page p;
    EXPECT_EQ(p.h.world.app.scoretitle, "Rush");
    // The whole list is compared, so this also proves that nothing else was sent, and that the
    // request left on entry, before any frame was stepped.
    EXPECT_EQ(p.online.http.sent, std::vector<HttpRequest>{OnlineDoubles::ask_of(Mode::rush)});
    p.h.step();
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(p.row(i), std::vector<std::string>{std::to_string(i)}) << i;
    ASSERT_NE(p.heading(), nullptr);
    EXPECT_EQ(p.heading()->name, "Rush");
    EXPECT_EQ(p.heading()->align, Align::right);
    EXPECT_EQ(p.heading()->x, p.h.world.view.x + p.h.world.view.w - 24);
    EXPECT_NE(p.h.canvas.find_text("Leaderboards"), nullptr);
    for (const char* label : {"Set Name", "Rush", "Endless", "Pacifism"}) EXPECT_NE(p.h.canvas.find_text(label), nullptr);

    // Each opening is a fresh table and a fresh request, however the last visit ended.
    p.online.http.answer_last(200, three_rows);
    // The first visit ends with a filled table and, on the next line, another board's title.
    // Entering again must undo both: the title returns to Rush, the names are blank, and the
    // second request is the new opening's own.
    p.h.step();
    p.h.world.app.scoretitle = "Pacifism";
    p.h.enter(Screen::leaderboards);
    EXPECT_EQ(p.h.world.app.scoretitle, "Rush");
    EXPECT_EQ(p.online.http.sent.size(), 2u);
    EXPECT_EQ(p.table().board_player[0], "");
}

TEST(LeaderboardsPage, TheHeadingChangesAtOnceAndTheRowsOnTheReply) {
    Page p;
    p.online.http.answer_last(200, three_rows);
    p.h.step();
    EXPECT_EQ(p.row(1), (std::vector<std::string>{"1", "AcePilot20", "2,000"}));
    EXPECT_EQ(p.row(2), (std::vector<std::string>{"2", "Nova", "1,234,567"}));

    click<showendscores>(p.h);
    EXPECT_EQ(p.h.world.app.scoretitle, "Endless");
    EXPECT_EQ(p.heading()->name, "Endless");
    EXPECT_EQ(p.online.http.sent.back(), OnlineDoubles::ask_of(Mode::endless));
    EXPECT_EQ(p.row(1), (std::vector<std::string>{"1", "AcePilot20", "2,000"}));  // still Rush's

    p.online.http.answer_last(200, R"([{"player":"Lone","score":55}])");
    p.h.step();
    EXPECT_EQ(p.row(1), (std::vector<std::string>{"1", "Lone", "55"}));
    // A shorter board leaves the rows below it empty, not holding Rush's entries.
    EXPECT_EQ(p.row(2), std::vector<std::string>{"2"});

    // The Pacifism request is left unanswered on purpose: a request still waiting must not stop
    // the next button from sending its own.
    click<showpacscores>(p.h);
    EXPECT_EQ(p.online.http.sent.back(), OnlineDoubles::ask_of(Mode::pacifism));
    click<showrushscores>(p.h);
    EXPECT_EQ(p.online.http.sent.back(), OnlineDoubles::ask_of(Mode::rush));
    EXPECT_EQ(p.h.world.app.scoretitle, "Rush");
}

TEST(LeaderboardsPage, ARowWithScoreZeroShowsItsRankAndNameOnly) {
    Page p;
    p.online.http.answer_last(200, three_rows);
    p.h.step();
    // row() skips empty texts, so two entries mean that no "0" was drawn in the score's column.
    EXPECT_EQ(p.row(3), (std::vector<std::string>{"3", "Zed"}));
}

// Another board's names may be longer than the game's own ten letters: a long one is cut
// short before the score's column, never drawn over the score.
TEST(LeaderboardsPage, ALongNameEndsBeforeItsScore) {
    Page p;
    // The fields are filled directly because the reply reader already cuts names to 32 characters;
    // sixty wide letters can reach the drawing code only this way. The score beside them is 2^53,
    // which takes 16 digits plus separators and so leaves the name little room.
    leadercontrol& t = p.table();
    t.board_player[0] = std::string(60, 'W');
    t.board_score[0] = 9007199254740992.0;
    t.board_player[1] = "Nova";
    t.board_score[1] = 12;
    t.board_player[2] = std::string(60, 'Z');  // no score: the whole row up to the column is its own
    p.h.step();
    // Scores are right-aligned at this x. A score's left edge is therefore score_right less its
    // drawn width, and that edge is the limit for the name on its row; without a score the limit
    // is the column's own x.
    const double score_right = t.x.raw() + 256;
    for (const int rank : {1, 2, 3}) {
        const double y = t.y.raw() + 15 + 28 * rank;
        const DrawCall* name = nullptr;
        const DrawCall* score = nullptr;
        for (const auto& c : p.h.canvas.calls)
            if (c.kind == DrawCall::Kind::text && c.y == y && c.font == Font::small) {
                // Rank, name and score share one y and one font, so only their x tells them apart.
                // The name starts 160 left of the table's x.
                if (c.x == t.x.raw() - 160) name = &c;
                if (c.x == score_right) score = &c;
            }
        ASSERT_NE(name, nullptr) << rank;
        // Measures the text that was drawn, already shortened, and not the sixty letters still
        // held in board_player.
        const double name_end = name->x + p.h.canvas.text_width(Font::small, name->name);
        const double limit = score ? score_right - p.h.canvas.text_width(Font::small, score->name) : score_right;
        EXPECT_LT(name_end, limit) << rank;
    }
    EXPECT_EQ(p.row(2), (std::vector<std::string>{"2", "Nova", "12"}));  // a short name stays whole
    // Only the first ten letters are checked, which leaves open where exactly the cut falls and
    // how the shortened name ends.
    EXPECT_EQ(p.row(1)[1].substr(0, 10), std::string(10, 'W'));
}

TEST(LeaderboardsPage, OnlyTheReplyToTheLatestRequestFillsTheTable) {
    Page p;
    // The id has to be kept before the click, since http.last then moves on to the Endless
    // request.
    const std::uint64_t rush = p.online.http.last;
    click<showendscores>(p.h);
    // Rush's answer comes late, after Endless was asked for: it would show under "Endless".
    p.online.http.answer(rush, 200, three_rows);
    p.h.step();
    EXPECT_EQ(p.table().board_player[0], "");

    // A reply that comes while another screen shows is lost, and so is its request.
    const std::uint64_t endless = p.online.http.last;
    click<menu>(p.h);
    EXPECT_EQ(p.h.world.screen(), Screen::menu);
    p.online.http.answer(endless, 200, three_rows);
    p.h.step();
    // This opening sends a request of its own, so the old Endless id no longer matches and
    // answering it a second time must still leave the table blank.
    p.h.enter(Screen::leaderboards);
    p.online.http.answer(endless, 200, three_rows);
    p.h.step();
    EXPECT_EQ(p.table().board_player[0], "");
}

// Whatever a server sends, the table is either the list it held or ten sane rows.
TEST(LeaderboardsPage, HostileRepliesLeaveTheTableSane) {
    const std::string big_name(5000, 'N');
    std::string many = "[";
    // Builds fifty rows from P0 with 1000 down to P49 with 951. Only the first ten fit, so the
    // last one shown is P9 with 991.
    for (int i = 0; i < 50; ++i) many += std::string(i ? "," : "") + R"({"player":"P)" + std::to_string(i) + R"(","score":)" + std::to_string(1000 - i) + "}";
    many += "]";
    std::string deep(20000, '[');
    // A well-formed empty list padded with spaces to two bytes over board_reply_limit. Without the
    // size check it would read as an empty board and clear the table, so its refusal can only come
    // from its length.
    std::string huge = "[" + std::string(board_reply_limit, ' ') + "]";

    struct Case {
        const char* what;
        int status;
        std::string body;
        bool fills;          // false: the table keeps what it had
        std::string first;   // the first row's name when it fills
        int rows_kept = 0;
    };
    const std::vector<Case> cases{
        {"empty", 200, "", false, "", 0},
        {"garbage", 200, "<html>502 Bad Gateway</html>", false, "", 0},
        {"the reply to a post", 200, R"({"ok":true})", false, "", 0},
        {"a refusal", 403, "unknown tag", false, "", 0},
        {"a list under another status", 500, three_rows, false, "", 0},
        {"truncated", 200, R"([{"player":"Ace","score":20)", false, "", 0},
        {"trailing text", 200, std::string(three_rows) + "x", false, "", 0},
        {"score as text", 200, R"([{"player":"Ace","score":"2000"}])", false, "", 0},
        {"name as number", 200, R"([{"player":7,"score":2000}])", false, "", 0},
        {"missing score", 200, R"([{"player":"Ace"}])", false, "", 0},
        {"negative score", 200, R"([{"player":"Ace","score":-5}])", false, "", 0},
        {"fractional score", 200, R"([{"player":"Ace","score":12.5}])", false, "", 0},
        {"score past 2^53", 200, R"([{"player":"Ace","score":1e300}])", false, "", 0},
        {"rows that are not objects", 200, "[1,2,3]", false, "", 0},
        {"a nested value", 200, R"([{"player":"Ace","score":1,"x":{"y":[]}}])", false, "", 0},
        {"deep nesting", 200, deep, false, "", 0},
        {"over the size cap", 200, huge, false, "", 0},
        {"invalid UTF-8", 200, "[{\"player\":\"\xff\xfe\",\"score\":1}]", false, "", 0},
        {"an empty board", 200, "[]", true, "", 0},
        {"fifty rows", 200, many, true, "P0", 10},
        {"control characters", 200, R"([{"player":"Ev\u0000il\n\u001b[2J\u0085x","score":9}])", true, "Evil[2Jx", 1},
        {"a long name", 200, R"([{"player":")" + big_name + R"(","score":9}])", true, std::string(32, 'N'), 1},
        {"extra plain keys", 200, R"([{"rank":1,"player":"Ace","score":2000,"when":null}])", true, "Ace", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page p;
        // The table is filled first and the board asked for again, so that a refused reply has
        // something to leave in place and an accepted one has old rows to replace.
        p.online.http.answer_last(200, three_rows);
        p.h.step();
        click<showrushscores>(p.h);
        p.online.http.answer_last(c.status, c.body);
        p.h.step();
        const leadercontrol& t = p.table();
        if (!c.fills) {
            EXPECT_EQ(t.board_player[0], "AcePilot20");
            EXPECT_EQ(t.board_score[1], Num(1234567));
            continue;
        }
        EXPECT_EQ(t.board_player[0], c.first);
        int filled = 0;
        // A slot counts as filled if it has a name or a nonzero score, so a leftover of either
        // kind from the earlier three rows would raise the count.
        for (std::size_t i = 0; i < 10; ++i) filled += t.board_player[i].empty() && t.board_score[i] == 0 ? 0 : 1;
        EXPECT_EQ(filled, c.rows_kept);
        // A filled tenth row draws three texts: rank, name and score. An empty one draws its rank
        // alone.
        EXPECT_EQ(p.row(10).size(), c.rows_kept == 10 ? 3u : 1u);
    }
}

// ---- the nickname dialog

struct Dialog : Page {
    Dialog() {
        h.world.app.playername = "Anonymous";
        click<setname>(h);
    }
    // Both arrive in a single frame, and the dialog takes the backspaces first: type("Zed", 9)
    // clears the old name and leaves "Zed".
    void type(const std::string& text, int backspaces = 0) {
        Frame f;
        f.in.typing.text = text;
        f.in.typing.backspaces = backspaces;
        h.step(f);
    }
    void enter() {
        Frame f;
        f.in.typing.enter = true;
        h.step(f);
    }
};

TEST(NicknameDialog, OpensWithThePromptAndTheCurrentName) {
    Dialog d;
    EXPECT_TRUE(d.online.textentry.on);
    d.h.step();
    EXPECT_NE(d.h.canvas.find_text("Enter your nickname:"), nullptr);
    EXPECT_NE(d.h.canvas.find_text("Anonymous"), nullptr);
    // A second press while it is open opens no second dialog.
    click<setname>(d.h);
    EXPECT_EQ(d.h.world.count<namedialog>(), 1);
}

TEST(NicknameDialog, TypingAcePilot2000StoresAcePilot20) {
    Dialog d;
    d.type("", 9);  // Backspace over "Anonymous"
    d.type("Ace_Pilot");
    d.type(" 2000!");
    d.h.step();
    // The dialog shows the raw text while it is open; the filter applies on Enter. It drops the
    // underscore, the space and the exclamation mark, giving "AcePilot2000", and keeps the first
    // ten characters, "AcePilot20".
    EXPECT_NE(d.h.canvas.find_text("Ace_Pilot 2000!"), nullptr);
    d.enter();
    EXPECT_EQ(d.h.world.app.playername, "AcePilot20");
    // Opens the storage afresh, so the check is on what was written and not on the name held in
    // memory.
    SaveFile save(d.h.storage);
    EXPECT_EQ(save.read_text("playername", ""), "AcePilot20");
    EXPECT_FALSE(d.online.textentry.on);
    EXPECT_FALSE(d.h.world.exists<namedialog>());
}

TEST(NicknameDialog, EscapeCancelsAndKeepsTheOldName) {
    Dialog d;
    d.type("Zed", 9);
    Frame esc;
    esc.in.typing.escape = true;
    d.h.step(esc);
    EXPECT_FALSE(d.h.world.exists<namedialog>());
    EXPECT_FALSE(d.online.textentry.on);
    EXPECT_EQ(d.h.world.app.playername, "Anonymous");
    // Nothing at all was saved, so neither opening the page nor cancelling the dialog may write to
    // storage.
    EXPECT_FALSE(d.h.save_exists());
}

// A name of nothing would be refused by the board: every later post of the player lost.
TEST(NicknameDialog, AnEntryWithNoLetterOrDigitKeepsTheOldName) {
    // Both entries filter down to nothing, one because no text is left and the other because it
    // has only marks and a space. Enter still closes the dialog and releases the keyboard.
    for (const char* typed : {"", "__ !!"}) {
        Dialog d;
        d.type(typed, 9);
        d.enter();
        EXPECT_FALSE(d.h.world.exists<namedialog>()) << typed;
        EXPECT_FALSE(d.online.textentry.on) << typed;
        EXPECT_EQ(d.h.world.app.playername, "Anonymous") << typed;
        EXPECT_FALSE(d.h.save_exists()) << typed;
    }
}

TEST(NicknameDialog, BackspaceTakesWholeCharactersAndTheTextHasALimit) {
    Dialog d;
    d.type("\xc3\xa9\xe2\x82\xac", 9);  // "é€" after clearing the name
    // The euro sign is three bytes and must go as one character; removing a single byte would
    // leave broken UTF-8 behind.
    d.type("", 1);
    EXPECT_EQ(d.h.only<namedialog>().text, "\xc3\xa9");
    d.type(std::string(100, 'x'));
    // The limit counts characters and size() counts bytes. The é is one character in two bytes,
    // which leaves room for max_typed - 1 letters of one byte each.
    EXPECT_EQ(d.h.only<namedialog>().text.size(), 2 + namedialog::max_typed - 1);
}

// Only ASCII letters and digits pass: both bytes of the ë are dropped, so "Zoë 42" becomes "Zo42".
// Characters are removed before the cut to ten, so marks do not use up any of the length.
TEST(NicknameFilter, KeepsTheFirstTenLettersAndDigits) {
    struct Case { const char* typed; const char* kept; };
    const Case cases[] = {{"Ace_Pilot 2000!", "AcePilot20"}, {"", ""}, {"__--!!", ""},
                          {"abcdefghijklmnop", "abcdefghij"}, {"Zo\xc3\xab 42", "Zo42"}, {"0123456789", "0123456789"}};
    for (const Case& c : cases) EXPECT_EQ(nickname_filter(c.typed), c.kept) << c.typed;
}

TEST(NicknameDialog, LeavingThePageAnyWayGivesTheKeyboardBack) {
    Dialog d;
    // The screen changes with the dialog still open, so neither Enter nor Escape has had a chance
    // to release the keyboard.
    d.h.enter(Screen::menu);
    d.h.step();
    EXPECT_FALSE(d.online.textentry.on);
}

TEST(NicknameDialog, NoWayToTypeNoDialog) {
    Page p;
    // Taken away after the page has opened, so the button itself has to cope with a null textentry
    // when it is pressed.
    p.h.world.textentry = nullptr;
    click<setname>(p.h);
    EXPECT_FALSE(p.h.world.exists<namedialog>());
}

// ---- keys on the page

TEST(LeaderboardsKeys, ArrowsMoveAVisibleFocusAndEnterWorksTheButton) {
    Page p;
    p.h.step();
    // Counts every rectangle of the last frame, whatever drew it. That is why the test compares
    // against the count taken before the focus was shown instead of expecting exactly three.
    const auto focus_frames = [&p] {
        int n = 0;
        for (const auto& c : p.h.canvas.calls) n += c.kind == DrawCall::Kind::rect ? 1 : 0;
        return n;
    };
    const int before = focus_frames();
    leaderfocus& focus = p.h.only<leaderfocus>();
    EXPECT_FALSE(focus.shown);
    p.h.step(Frame().press(Key::enter));  // the frame hidden: Enter only shows it, on "Set Name"
    EXPECT_EQ(p.online.http.sent.size(), 1u);
    EXPECT_FALSE(p.h.world.exists<namedialog>());
    EXPECT_EQ(focus.focused(), p.h.world.first<setname>());
    EXPECT_EQ(focus_frames(), before + 3);  // a frame three lines thick

    // From "Set Name" the first Down reaches Rush and the second Endless. Moving the frame asks
    // for nothing; the request goes out on Enter.
    p.h.step(Frame().press(Key::down));
    p.h.step(Frame().press(Key::down));
    EXPECT_EQ(focus.focused(), p.h.world.first<showendscores>());
    p.h.step(Frame().press(Key::enter));
    EXPECT_EQ(p.h.world.app.scoretitle, "Endless");
    EXPECT_EQ(p.online.http.sent.back(), OnlineDoubles::ask_of(Mode::endless));

    p.h.step(Frame().press(Key::up));
    p.h.step(Frame().press(Key::up));
    p.h.step(Frame().press(Key::enter));
    EXPECT_TRUE(p.h.world.exists<namedialog>());

    // The first Up frames the last control, the back button.
    Page q;
    q.h.step(Frame().press(Key::up));
    q.h.step(Frame().press(Key::enter));
    EXPECT_EQ(q.h.world.screen(), Screen::menu);
}

TEST(LeaderboardsKeys, TheStickWalksTheButtonsAndAWorksTheFramedOne) {
    Page p;
    p.h.step(Frame().stick(0, 0.9), 4);  // held over: read in one of any four frames
    EXPECT_EQ(p.h.only<leaderfocus>().focused(), p.h.world.first<setname>());
    // The first hold only brought the frame up on "Set Name". These two holds move it one button
    // each, to Rush and then to Endless.
    p.h.step(Frame().stick(0, 0.9), 4);
    p.h.step(Frame().stick(0, 0.9), 4);
    EXPECT_EQ(p.h.only<leaderfocus>().focused(), p.h.world.first<showendscores>());
    p.h.step(Frame().pad_press(PadButton::a));
    EXPECT_EQ(p.h.world.app.scoretitle, "Endless");
    EXPECT_EQ(p.h.world.screen(), Screen::leaderboards);
}

TEST(LeaderboardsKeys, GamepadBLeavesTheDialogFirstAndThenThePage) {
    Page p;
    p.h.step();
    click<setname>(p.h);
    ASSERT_TRUE(p.h.world.exists<namedialog>());
    // Under the dialog the frame stands still: A presses nothing, B closes only the dialog.
    p.h.step(Frame().stick(0, 0.9), 4);
    p.h.step(Frame().pad_press(PadButton::a));
    EXPECT_FALSE(p.h.only<leaderfocus>().shown);
    p.h.step(Frame().pad_press(PadButton::b));
    EXPECT_FALSE(p.h.world.exists<namedialog>());
    EXPECT_FALSE(p.online.textentry.on);
    EXPECT_EQ(p.h.world.app.playername, "Vex");
    // One more frame shows that the press of B which closed the dialog does not carry over and
    // close the page as well; leaving takes a second press.
    p.h.step();
    EXPECT_EQ(p.h.world.screen(), Screen::leaderboards);
    p.h.step(Frame().pad_press(PadButton::b));
    p.h.step();
    EXPECT_EQ(p.h.world.screen(), Screen::menu);
}

// ---- which builds have the page's buttons

TEST(LeaderboardsBuilds, IosHasNoWebBoardButtons) {
    Page p(PlatformKind::ios);
    p.h.step();
    EXPECT_FALSE(p.h.world.exists<setname>());
    EXPECT_FALSE(p.h.world.exists<showrushscores>());
    EXPECT_FALSE(p.h.world.exists<showendscores>());
    EXPECT_FALSE(p.h.world.exists<showpacscores>());
    // The first and the last of the page's four buttons stand for the whole set on the other
    // platforms.
    for (PlatformKind k : {PlatformKind::linux, PlatformKind::windows, PlatformKind::macos, PlatformKind::android,
                           PlatformKind::storeapp}) {
        Page q(k);
        EXPECT_TRUE(q.h.world.exists<setname>() && q.h.world.exists<showpacscores>()) << platform_name(k);
    }
}

// ---- what a request carries

TEST(BoardRequests, TheScoreIsAWholeNumberWithoutSeparators) {
    struct Case { double score; const char* sent; };
    // Halves round to the even neighbour, so 10.5 gives 10 and 11.5 gives 12. A negative score is
    // sent as 0, and 1e15 is written out in full with no exponent.
    const Case cases[] = {{2000, "2000"}, {1234567, "1234567"}, {0, "0"}, {10.5, "10"}, {11.5, "12"},
                          {1e15, "1000000000000000"}, {-3, "0"}};
    for (const Case& c : cases) EXPECT_EQ(score_text(c.score), c.sent) << c.score;
}

TEST(BoardRequests, ANameFromTheSaveFileTravelsAsItIsToTheNetwork) {
    OnlineDoubles online;
    Harness h;
    online.wire(h.world);
    {
        // Goes through storage rather than the dialog, whose filter would strip these characters.
        // The inner block ends the SaveFile before boot() reads the name back.
        SaveFile save(h.storage);
        save.write_text("playername", "Ace = 1 [x]&score=9");
    }
    h.boot();
    h.world.run.score = 2000;
    h.enter(Screen::gameover);
    // The expected name is neither shortened nor escaped: the request carries the raw field, and
    // any encoding is left to the layer that puts it on the wire.
    EXPECT_EQ(online.http.sent,
              std::vector<HttpRequest>{OnlineDoubles::post_of(Mode::endless, "Ace = 1 [x]&score=9", "2000")});
}

TEST(BoardRequests, NoBoardConfiguredNothingIsSent) {
    struct Case { const char* what; bool endpoint, tag; };
    const Case cases[] = {{"no endpoint", false, true}, {"no tag", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OnlineDoubles online;
        // Takes away one setting at a time, since either one missing must be enough to stop the
        // post. The tag is the Endless one because Screen::gameover posts to that board.
        if (!c.endpoint) online.board.set(BoardSettings::endpoint_setting, "");
        if (!c.tag) online.board.set("board_tag_endless", "");
        Harness h;
        online.wire(h.world);
        h.world.run.score = 500;
        h.enter(Screen::gameover);
        EXPECT_TRUE(online.http.sent.empty());
    }
}

TEST(BoardRequests, PlaybackEqualScoreAndIosPostNothingOnline) {
    struct Case { const char* what; PlatformKind kind; double stored, score, replaying; };
    // Each online case breaks one condition for posting: the score must be strictly above the
    // stored 900, and the run must not be a playback. On iOS even a new best stays off the web
    // board.
    const Case cases[] = {{"equal score", PlatformKind::linux, 900, 900, 0},
                          {"lower score", PlatformKind::linux, 900, 899, 0},
                          {"a playback that beats the best", PlatformKind::linux, 900, 5000, 1},
                          {"ios", PlatformKind::ios, 900, 5000, 0},
                          {"ios playback", PlatformKind::ios, 900, 5000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OnlineDoubles online;
        online.gameservice.up = true;
        Harness h(c.kind);
        online.wire(h.world);
        h.save("pachs", c.stored);
        h.world.app.replaying = c.replaying;
        h.world.run.score = c.score;
        h.enter(Screen::pacgameover);
        // Runs on for thirty frames so that a post made later than the entry to the screen would
        // be caught too.
        h.step(30);
        EXPECT_TRUE(online.http.sent.empty());
        // True only for the plain "ios" case, where 5000 beats 900 in a live run; that case logs
        // one entry with the game service and the others none.
        const bool to_game_center = c.kind == PlatformKind::ios && c.replaying == 0 && c.score > c.stored;
        EXPECT_EQ(online.gameservice.log.size(), to_game_center ? 1u : 0u);
    }
}

// ---- settings

TEST(BoardSettingsFile, OverridesTheBuildsDefaultsKeyByKey) {
    BoardSettings s;
    s.apply({{"board_endpoint", "http://build.example/handle_score.php"},
             {"board_tag_rush", "buildbuild0rushaaaaa"},
             {"board_tag_endless", "buildbuild0endlessaaaaa"}});
    // The second call replaces just the keys it names: the endpoint and the Endless tag change,
    // while the Rush tag from the first call stays. An unknown key is passed over without harm to
    // the rest. Pacifism got a tag from neither call, so serves() is false for it although an
    // endpoint is set.
    s.apply({{"board_endpoint", "http://127.0.0.1:8787/handle_score.php"},
             {"board_tag_endless", "mine0mine0endlessbbbbb"},
             {"board_secret", "ignored"}});
    EXPECT_EQ(s.endpoint(), "http://127.0.0.1:8787/handle_score.php");
    EXPECT_EQ(s.tag(mode_info(Mode::rush)), "buildbuild0rushaaaaa");
    EXPECT_EQ(s.tag(mode_info(Mode::endless)), "mine0mine0endlessbbbbb");
    EXPECT_TRUE(s.serves(mode_info(Mode::rush)));
    EXPECT_FALSE(s.serves(mode_info(Mode::pacifism)));
}

}  // namespace
}  // namespace quorvex::testing
