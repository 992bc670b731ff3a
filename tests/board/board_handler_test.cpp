// The score handler without sockets: what each query gets back and what the store keeps.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "board_support.h"
#include "pg_server.h"
#include "pg_store.h"

namespace quorvex::board {
namespace {

using testing::tag_of;

// Every test of the handler runs on both stores: SQLite in memory, and a fresh database of
// a PostgreSQL server of the test's own.
class HandlerTest : public ::testing::TestWithParam<const char*> {
protected:
    // A million tokens a second and as many in one burst, far more than these tests send, so that
    // no reply here is a 429. The flood tests use gates of their own.
    HandlerTest() : gate_(FloodLimits{1e6, 1e6, 64}) {}
    void SetUp() override {
        // The store is null when no PostgreSQL server can be had; the skip then keeps the test's
        // body from running on null members.
        store_ = testing::fresh_store(GetParam());
        if (!store_) GTEST_SKIP() << testing::PgServer::why();
        // From here on each object is handed references to those made before it, so the order of
        // these lines is fixed: first the boards, then what works on them, and the handler last.
        store_->ensure_boards(system_random_chars);
        ready_ = std::make_unique<ReadyBoards>(*store_);
        // By hand means that posts wait until the test calls commit_waiting(), which lets it look
        // at the state before and after a commit.
        commit_ = std::make_unique<GroupCommit>(*store_, *ready_, GroupCommit::Run::by_hand);
        // These posts carry no run: open boards keep them as posted (the verified boards'
        // own tests play runs).
        verdicts_ = std::make_unique<VerdictWait>(*store_, std::chrono::seconds(2), VerdictWait::Run::by_hand);
        verifiers_ = std::make_unique<RunVerifiers>(*store_, *ready_, VerifierSettings{0}, RunVerifiers::Judged{});
        handler_ = std::make_unique<ScoreHandler>(*store_, *ready_, *commit_, gate_, open_boards());
        rush_ = tag_of(*store_, Mode::rush);
        endless_ = tag_of(*store_, Mode::endless);
    }

    // A post's reply comes with its commit, made here by hand.
    Reply send_to(ScoreHandler& handler, const Query& q, const std::string& peer,
                  Clock::time_point now) {
        // The handler answers in one of two ways: reads and refusals come back at once, while an
        // accepted post returns nothing and gets its reply through the callback during the commit.
        // The callback writes to this local, so the commit has to happen before the function
        // returns.
        std::optional<Reply> later;
        auto reply = handler.handle(q, peer, now, [&](Reply r) { later = std::move(r); });
        if (reply) {
            // A reply given at once must not come a second time through the callback.
            EXPECT_FALSE(later);
            return *reply;
        }
        EXPECT_FALSE(later) << "answered before its commit";
        commit_->commit_waiting();
        EXPECT_TRUE(later);
        // Status 0 matches no expected status, so a reply that never came fails the caller's check
        // as well.
        return later ? *later : Reply{0, {}, {}};
    }
    Reply send(const Query& q) { return send_to(*handler_, q, "127.0.0.1", Clock::now()); }
    // The post is committed by the time this returns, so a following best() already shows it.
    Reply post(const std::string& tag, const std::string& player, const std::string& score) {
        return send({{"tagid", tag}, {"player", player}, {"score", score}});
    }
    // The rows as the game reads them: who and what score (how each was kept is the
    // verified boards' tests' business).
    nlohmann::json best(const std::string& tag) {
        // A read is answered at once and commits nothing, so calling this leaves waiting posts
        // waiting.
        const Reply r = send({{"tagid", tag}, {"getscore", "10"}});
        EXPECT_EQ(r.status, 200) << r.body;
        auto rows = nlohmann::json::parse(r.body);
        for (auto& row : rows) {
            // The default is true, so a row without the key fails just like one marked as
            // verified.
            EXPECT_EQ(row.value("verified", true), false) << "a post without its run, verified";
            EXPECT_TRUE(row.contains("replay") && row["replay"].is_null()) << row;
            // With both keys checked and taken out, the tests can compare rows by player and score
            // alone.
            row.erase("verified");
            row.erase("replay");
        }
        return rows;
    }

    // The members are destroyed from the last to the first: the handler goes before everything it
    // refers to, and the store goes last. A new member belongs below whatever it uses.
    std::unique_ptr<Store> store_;
    FloodGate gate_;
    std::unique_ptr<ReadyBoards> ready_;
    // Goes through verifiers_ and verdicts_, so it may be called only after SetUp has made both.
    PostedRuns open_boards() { return {*verifiers_, *verdicts_, true}; }

    std::unique_ptr<GroupCommit> commit_;
    std::unique_ptr<VerdictWait> verdicts_;
    std::unique_ptr<RunVerifiers> verifiers_;
    std::unique_ptr<ScoreHandler> handler_;
    std::string rush_, endless_;
};

TEST_P(HandlerTest, BoardsHaveTheTagFormAndOnePrefix) {
    const auto boards = store_->boards();
    ASSERT_EQ(boards.size(), 3u);
    // Taken from the first board and then required of all three, as the boards differ only in the
    // mode's id and in the ending.
    const std::string prefix = boards[0].tag.substr(0, tag_prefix_length);
    for (const auto& b : boards) {
        EXPECT_EQ(b.tag, prefix + b.mode_id + b.tag.substr(b.tag.size() - tag_suffix_length));
        for (char c : b.tag) EXPECT_TRUE(is_tag_char(c)) << b.tag;
    }
    // The prefix and the ending come to 15 characters, so the length follows from the id: 15 + 4
    // for rush, 15 + 7 for endless, 15 + 8 for pacifism.
    EXPECT_EQ(tag_of(*store_, Mode::rush).size(), 19u);
    EXPECT_EQ(tag_of(*store_, Mode::endless).size(), 22u);
    EXPECT_EQ(tag_of(*store_, Mode::pacifism).size(), 23u);
}

TEST_P(HandlerTest, PostAnswersOkAndTheBoardShowsIt) {
    const Reply r = post(rush_, "AcePilot20", "2000");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(nlohmann::json::parse(r.body), nlohmann::json({{"ok", true}}));
    EXPECT_EQ(r.content_type, "application/json");
    EXPECT_EQ(best(rush_), nlohmann::json::parse(R"([{"player":"AcePilot20","score":2000}])"));
    EXPECT_EQ(best(endless_), nlohmann::json::array());  // boards are apart
}

// A game that sends its run says the rules it played by: this board keeps the score as
// posted, whatever the rules key says.
TEST_P(HandlerTest, APostWithTheRulesItWasPlayedByIsKept) {
    // The same player and score three times, with a number, another number and an empty value:
    // each is accepted, and together they leave one row.
    for (const char* rules : {"1", "7", ""}) {
        const Reply r = send({{"tagid", rush_}, {"player", "Ace"}, {"score", "300"}, {"rules", rules}});
        EXPECT_EQ(r.status, 200) << rules;
    }
    EXPECT_EQ(best(rush_), nlohmann::json::parse(R"([{"player":"Ace","score":300}])"));
    EXPECT_EQ(send({{"tagid", rush_}, {"getscore", "10"}, {"rules", "1"}}).status, 400);  // not on a read
}

TEST_P(HandlerTest, EachRefusalHasItsStatusAndStoresNothing) {
    // One character over the limit of 32.
    const std::string long33(33, 'x');
    struct Case {
        const char* what;
        Query query;
        int status;
    };
    // An unknown tag gives 403 and every other fault 400. The first tag has the form of a rush
    // tag, so form alone lets nobody in. The "nul" name is built with its length, as the text
    // would else end at the zero byte. Some names are split in two literals because a letter such
    // as A, c or e right after a \x escape would be read as one more hex digit.
    const std::vector<Case> cases = {
        {"unknown tag", {{"tagid", "aaaaaaaaaarushbbbbb"}, {"player", "A"}, {"score", "1"}}, 403},
        {"unknown tag on read", {{"tagid", "x"}, {"getscore", "10"}}, 403},
        {"tag of another case", {{"tagid", std::string("X") + rush_.substr(1)}, {"getscore", "10"}}, 403},
        {"empty name", {{"tagid", rush_}, {"player", ""}, {"score", "1"}}, 400},
        {"33 characters", {{"tagid", rush_}, {"player", long33}, {"score", "1"}}, 400},
        {"line break", {{"tagid", rush_}, {"player", "Ace\nPilot"}, {"score", "1"}}, 400},
        {"nul", {{"tagid", rush_}, {"player", std::string("Ace\0", 4)}, {"score", "1"}}, 400},
        {"delete", {{"tagid", rush_}, {"player", "Ace\x7f"}, {"score", "1"}}, 400},
        {"C1 control", {{"tagid", rush_}, {"player", "Ace\xc2\x85"}, {"score", "1"}}, 400},
        {"not UTF-8", {{"tagid", rush_}, {"player", "Ace\xff"}, {"score", "1"}}, 400},
        {"overlong UTF-8", {{"tagid", rush_}, {"player", "\xc0\xaf"}, {"score", "1"}}, 400},
        {"a single space", {{"tagid", rush_}, {"player", " "}, {"score", "1"}}, 400},
        {"spaces of all kinds", {{"tagid", rush_}, {"player", " \xe3\x80\x80\xc2\xa0"}, {"score", "1"}}, 400},
        {"zero-width only", {{"tagid", rush_}, {"player", "\xe2\x80\x8b\xe2\x80\x8c\xe2\x80\x8d"}, {"score", "1"}}, 400},
        {"zero width inside", {{"tagid", rush_}, {"player", "A\xe2\x80\x8b" "ce"}, {"score", "1"}}, 400},
        {"right-to-left override", {{"tagid", rush_}, {"player", "\xe2\x80\xae" "ecA"}, {"score", "1"}}, 400},
        {"bidi isolate", {{"tagid", rush_}, {"player", "Ace\xe2\x81\xa6"}, {"score", "1"}}, 400},
        {"byte order mark", {{"tagid", rush_}, {"player", "\xef\xbb\xbf" "Ace"}, {"score", "1"}}, 400},
        {"line separator", {{"tagid", rush_}, {"player", "Ace\xe2\x80\xa8"}, {"score", "1"}}, 400},
        {"private use", {{"tagid", rush_}, {"player", "\xee\x80\x80"}, {"score", "1"}}, 400},
        {"unassigned", {{"tagid", rush_}, {"player", "\xcd\xb8" "A"}, {"score", "1"}}, 400},
        {"variation selector", {{"tagid", rush_}, {"player", "\xf3\xa0\x84\x80" "A"}, {"score", "1"}}, 400},
        {"hangul filler", {{"tagid", rush_}, {"player", "\xe3\x85\xa4"}, {"score", "1"}}, 400},
        {"a mark alone", {{"tagid", rush_}, {"player", "\xcc\x81"}, {"score", "1"}}, 400},
        {"surrogate", {{"tagid", rush_}, {"player", "\xed\xa0\x80"}, {"score", "1"}}, 400},
        {"negative", {{"tagid", rush_}, {"player", "A"}, {"score", "-1"}}, 400},
        {"fraction", {{"tagid", rush_}, {"player", "A"}, {"score", "12.5"}}, 400},
        {"separators", {{"tagid", rush_}, {"player", "A"}, {"score", "1,000"}}, 400},
        {"exponent", {{"tagid", rush_}, {"player", "A"}, {"score", "1e5"}}, 400},
        {"plus sign", {{"tagid", rush_}, {"player", "A"}, {"score", "+5"}}, 400},
        {"space", {{"tagid", rush_}, {"player", "A"}, {"score", " 5"}}, 400},
        {"empty score", {{"tagid", rush_}, {"player", "A"}, {"score", ""}}, 400},
        {"2^53 + 1", {{"tagid", rush_}, {"player", "A"}, {"score", "9007199254740993"}}, 400},
        {"past 64 bits", {{"tagid", rush_}, {"player", "A"}, {"score", "99999999999999999999"}}, 400},
        {"no score", {{"tagid", rush_}, {"player", "A"}}, 400},
        {"no tag", {{"player", "A"}, {"score", "1"}}, 400},
        {"both forms", {{"tagid", rush_}, {"player", "A"}, {"score", "1"}, {"getscore", "10"}}, 400},
        {"two names", {{"tagid", rush_}, {"player", "A"}, {"player", "B"}, {"score", "1"}}, 400},
        {"nothing", {}, 400},
        {"eleven rows", {{"tagid", rush_}, {"getscore", "11"}}, 400},
        {"zero rows", {{"tagid", rush_}, {"getscore", "0"}}, 400},
    };
    for (const auto& c : cases) {
        const Reply r = send(c.query);
        EXPECT_EQ(r.status, c.status) << c.what;
        // Tests only the start of the type, so a charset may follow it.
        EXPECT_EQ(r.content_type.rfind("text/plain", 0), 0u) << c.what;
        EXPECT_FALSE(r.body.empty()) << c.what;
    }
    // Looked at once after all the cases: a single row would mean that one of the refusals had
    // stored something.
    EXPECT_EQ(best(rush_), nlohmann::json::array());
}

TEST_P(HandlerTest, NamesAtTheEdgesAreKeptAsSent) {
    const std::vector<std::string> names = {
        std::string(32, 'x'),
        "Ace Pilot",                  // a hand-edited save may hold spaces
        "\xc3\xa9t\xc3\xa9 \xe2\x98\x85",  // UTF-8 counts characters, not bytes
        "quote \" back\\slash </script>",
    };
    // Each name gets a score of its own, 100 to 103, though only the names matter here.
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(post(rush_, names[i], std::to_string(100 + i)).status, 200) << names[i];
    const auto rows = best(rush_);
    // Compared as sets, since the rank of the names is not the point of this test.
    std::set<std::string> shown;
    for (const auto& row : rows) shown.insert(row["player"].get<std::string>());
    EXPECT_EQ(shown, std::set<std::string>(names.begin(), names.end()));
    // 32 three-byte characters are 96 bytes and still a name.
    std::string stars;
    for (int i = 0; i < 32; ++i) stars += "\xe2\x98\x85";
    EXPECT_EQ(post(rush_, stars, "1").status, 200);
    // The 33rd character is refused although the 32 before it passed with three bytes each, so the
    // limit counts characters at both ends.
    EXPECT_EQ(post(rush_, stars + "x", "1").status, 400);
}

TEST_P(HandlerTest, NamesAreKeptComposed) {
    // "Zoë" typed with a combining diaeresis is the same player as with the composed letter.
    const std::string decomposed = "Zoe\xcc\x88", composed = "Zo\xc3\xab";
    EXPECT_EQ(post(rush_, decomposed, "300").status, 200);
    EXPECT_EQ(post(rush_, composed, "200").status, 200);
    EXPECT_EQ(best(rush_), nlohmann::json::parse(R"([{"player":"Zo\u00eb","score":300}])"));
    // 32 characters once composed, though 64 code points as sent.
    std::string long_decomposed;
    for (int i = 0; i < 32; ++i) long_decomposed += "e\xcc\x81";
    EXPECT_EQ(post(rush_, long_decomposed, "1").status, 200);
    // The added e makes it 33 characters after composing.
    EXPECT_EQ(post(rush_, long_decomposed + "e", "1").status, 400);
    // Letters of other scripts, signs and symbols show: such names are kept.
    for (const std::string name : {"\xe5\xa4\xaa\xe9\x83\x8e", "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd", "***", "\xf0\x9f\x9a\x80", "a b"})
        EXPECT_EQ(post(endless_, name, "1").status, 200) << name;
}

TEST_P(HandlerTest, APostIsAnsweredOnlyOnceItsGroupIsCommitted) {
    // Compared as a difference, because making the boards may have counted already.
    const std::uint64_t commits = store_->commits();
    // One slot for each post; empty means not answered yet.
    std::vector<std::optional<Reply>> replies(10);
    for (int i = 0; i < 10; ++i) {
        std::string player(1, 'p');
        player += std::to_string(i);
        const Query q{{"tagid", rush_}, {"player", player}, {"score", std::to_string(i)}};
        // Calls the handler itself, since send() would commit after each post and no group would
        // form.
        const auto now = handler_->handle(q, "127.0.0.1", Clock::now(),
                                          [&replies, i](Reply r) { replies[static_cast<std::size_t>(i)] = std::move(r); });
        EXPECT_FALSE(now);
    }
    for (const auto& r : replies) EXPECT_FALSE(r) << "answered before its commit";
    EXPECT_EQ(best(rush_), nlohmann::json::array());  // nor shown before it
    // The count is that of the posts in the group.
    EXPECT_EQ(commit_->commit_waiting(), 10u);
    EXPECT_EQ(store_->commits(), commits + 1);  // ten posts, one transaction
    for (const auto& r : replies) {
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->body, R"({"ok":true})");
    }
    // The board's ready reply was made again with the commit.
    EXPECT_EQ(best(rush_).size(), 10u);
    EXPECT_EQ(best(rush_)[0], nlohmann::json::parse(R"({"player":"p9","score":9})"));
    // With nothing waiting the commit returns 0 and opens no transaction, so the store's count
    // stays where it was.
    EXPECT_EQ(commit_->commit_waiting(), 0u);
    EXPECT_EQ(store_->commits(), commits + 1);
}

// If a name were pasted into the SQL text, it would end the string and run as a command. The
// checks look for the traces that would leave: missing rows, missing boards or a tag in the place
// of a name.
TEST_P(HandlerTest, SqlLookingNamesAreStoredLiterally) {
    const std::vector<std::string> names = {
        "'; DROP TABLE entries; --",
        "Robert'); DELETE FROM boards;--",
        "\" OR 1=1 --",
        "' UNION SELECT tag FROM boards--",
    };
    for (const auto& n : names) EXPECT_EQ(post(rush_, n, "500").status, 200) << n;
    const auto rows = best(rush_);
    ASSERT_EQ(rows.size(), names.size());
    std::set<std::string> shown;
    for (const auto& row : rows) shown.insert(row["player"].get<std::string>());
    EXPECT_EQ(shown, std::set<std::string>(names.begin(), names.end()));
    // All three boards are still there, so the DELETE inside a name was not run.
    EXPECT_EQ(store_->boards().size(), 3u);
    // The UNION name, if it were run, would bring a board's tag into the player column.
    for (const auto& row : rows) EXPECT_NE(row["player"], rush_);
}

TEST_P(HandlerTest, EachPlayerKeepsOnlyTheBestScore) {
    // Ace posts 500, 300 and 900 and ends with one row of 900, so a better score replaces the old
    // one and a worse one is answered with 200 but changes nothing.
    EXPECT_EQ(post(rush_, "Ace", "500").status, 200);
    EXPECT_EQ(post(rush_, "Ace", "300").status, 200);   // a worse run changes nothing
    EXPECT_EQ(post(rush_, "Bob", "400").status, 200);
    EXPECT_EQ(post(rush_, "Ace", "900").status, 200);
    EXPECT_EQ(post(rush_, "ace", "100").status, 200);   // another player: names are exact
    EXPECT_EQ(post(endless_, "Ace", "5").status, 200);  // another board
    EXPECT_EQ(best(rush_), nlohmann::json::parse(
                               R"([{"player":"Ace","score":900},{"player":"Bob","score":400},
                                   {"player":"ace","score":100}])"));
    EXPECT_EQ(best(endless_), nlohmann::json::parse(R"([{"player":"Ace","score":5}])"));
}

TEST_P(HandlerTest, TheTenBestBestFirstAndTheLimitsOfTheScore) {
    // Twelve players in a shuffled order; the two lowest fall off.
    const std::vector<int> scores = {70, 10, 120, 40, 90, 20, 110, 60, 30, 100, 50, 80};
    // Each player is named after the score, p70 for 70, so a row that mixes up two players shows.
    for (int s : scores) ASSERT_EQ(post(rush_, std::string("p") + std::to_string(s), std::to_string(s)).status, 200);
    const auto rows = best(rush_);
    ASSERT_EQ(rows.size(), 10u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Row 0 is 120 and row 9 is 120 - 90 = 30, which leaves 20 and 10 off the list.
        const int expected = 120 - 10 * static_cast<int>(i);
        EXPECT_EQ(rows[i]["score"], expected);
        EXPECT_EQ(rows[i]["player"], std::string("p") + std::to_string(expected));
    }
    // Fewer rows when asked for fewer.
    EXPECT_EQ(nlohmann::json::parse(send({{"tagid", rush_}, {"getscore", "3"}}).body).size(), 3u);
    // 2^53 is the top; 0 is a score too, and leading zeros are still a whole number.
    EXPECT_EQ(post(endless_, "Top", "9007199254740992").status, 200);
    EXPECT_EQ(post(endless_, "Zero", "0").status, 200);
    EXPECT_EQ(post(endless_, "Padded", "007").status, 200);
    EXPECT_EQ(best(endless_), nlohmann::json::parse(
                                  R"([{"player":"Top","score":9007199254740992},
                                      {"player":"Padded","score":7},{"player":"Zero","score":0}])"));
}

TEST_P(HandlerTest, EqualScoresRankWhoGotThereFirst) {
    // Within one millisecond, and against the order of the names.
    ASSERT_EQ(post(rush_, "Zed", "100").status, 200);
    ASSERT_EQ(post(rush_, "Amy", "100").status, 200);
    ASSERT_EQ(post(rush_, "Bob", "100").status, 200);
    // Were the time of the row renewed by an equal score, Zed would drop behind Bob. By name the
    // order would be Amy, Bob, Zed, so neither mistake can pass.
    ASSERT_EQ(post(rush_, "Zed", "100").status, 200);  // equalling one's best moves nothing
    const auto rows = best(rush_);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["player"], "Zed");
    EXPECT_EQ(rows[1]["player"], "Amy");
    EXPECT_EQ(rows[2]["player"], "Bob");
}

// The two words choose the store in SetUp and also name the runs in the test's output.
INSTANTIATE_TEST_SUITE_P(Store, HandlerTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& run) { return std::string(run.param); });

TEST(FloodGate, AnEmptyBucketRefusesUntilItRefills) {
    // Two tokens a second, a burst of three, and room for 16 addresses.
    FloodGate gate({2, 3, 16});
    // The time is handed in with each call, so the test moves it as it likes and never sleeps.
    const Clock::time_point t0{};
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(gate.admit("10.0.0.1", t0)) << i;
    EXPECT_FALSE(gate.admit("10.0.0.1", t0));
    EXPECT_TRUE(gate.admit("10.0.0.2", t0));  // another address has its own bucket
    // After 400 ms at two a second there is 0.8 of a token, not enough for a request. The refused
    // try must not use that part up or start the count again, or the next line would fail at 500
    // ms, when it reaches 1.0.
    EXPECT_FALSE(gate.admit("10.0.0.1", t0 + std::chrono::milliseconds(400)));
    EXPECT_TRUE(gate.admit("10.0.0.1", t0 + std::chrono::milliseconds(500)));  // one token back
    EXPECT_FALSE(gate.admit("10.0.0.1", t0 + std::chrono::milliseconds(500)));
    // A long rest fills the bucket up to the burst, not beyond.
    const auto later = t0 + std::chrono::hours(1);
    // An hour would bring 7200 tokens; three are admitted and the fourth is refused, so the rest
    // was cut off at the burst.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(gate.admit("10.0.0.1", later)) << i;
    EXPECT_FALSE(gate.admit("10.0.0.1", later));
}

TEST(FloodGate, RemembersABoundedNumberOfAddresses) {
    // One token a second, a burst of two, and at most eight addresses kept.
    FloodGate gate({1, 2, 8});
    const Clock::time_point t0{};
    ASSERT_TRUE(gate.admit("flooder", t0));
    ASSERT_TRUE(gate.admit("flooder", t0));
    // The time stands still at t0, so no bucket refills. A forgotten address would come back with
    // a full bucket, so the flooder stays refused only because each refused try counts as being
    // heard from. The room for each new address has to come from the quieter ones.
    for (int i = 0; i < 1000; ++i) {
        EXPECT_FALSE(gate.admit("flooder", t0));  // kept: heard from most recently
        EXPECT_TRUE(gate.admit("10.1." + std::to_string(i), t0));
        EXPECT_LE(gate.remembered(), 8u);
    }
}

TEST_P(HandlerTest, AFloodIsRefusedBeforeAnythingElse) {
    // A burst of two and one token a second, small enough to use up within a few lines.
    FloodGate tight({1, 2, 16});
    // Shares the store and the group commit of the fixture, so that send_to() can commit for this
    // handler too; only the gate differs.
    ScoreHandler handler(*store_, *ready_, *commit_, tight, open_boards());
    const Clock::time_point t0{};
    const Query good{{"tagid", rush_}, {"player", "Ace"}, {"score", "1"}};
    const auto status = [&](const Query& q, const char* peer, Clock::time_point at) {
        return send_to(handler, q, peer, at).status;
    };
    // A refused tag costs a token like any request: this one and the next use up the two, and the
    // third gets 429. Guessing tags is thus slowed down as well.
    EXPECT_EQ(status({{"tagid", "nope"}, {"getscore", "10"}}, "10.0.0.9", t0), 403);
    EXPECT_EQ(status(good, "10.0.0.9", t0), 200);
    EXPECT_EQ(status(good, "10.0.0.9", t0), 429);
    // An empty query would be a 400, so a 429 shows that the gate is asked before the query is
    // looked at.
    EXPECT_EQ(status({}, "10.0.0.9", t0), 429);
    EXPECT_EQ(status(good, "10.0.0.8", t0), 200);
    // One second later one token is back, enough for this post.
    EXPECT_EQ(status(good, "10.0.0.9", t0 + std::chrono::seconds(1)), 200);
}

TEST(ScoreHandlerQuery, DecodesLikeTheServer) {
    const Query q = parse_query("tagid=abc&player=Ace%20Pilot%21&score=2000");
    EXPECT_EQ(q.find("player")->second, "Ace Pilot!");
    EXPECT_EQ(parse_query("player=A+B").find("player")->second, "A B");
    // The zero byte is decoded and kept, so that the handler sees it and can refuse the name
    // instead of getting a shortened one.
    EXPECT_EQ(parse_query("player=%00").find("player")->second, std::string(1, '\0'));
    // A value may hold '='; a part without a key, or empty, is no key at all.
    EXPECT_EQ(parse_query("a=b=c&=x&&getscore"), (Query{{"a", "b=c"}, {"getscore", ""}}));
    EXPECT_EQ(parse_query("x=%zz%4"), (Query{{"x", "%zz%4"}}));  // broken escapes stay as sent
}

}  // namespace
}  // namespace quorvex::board
