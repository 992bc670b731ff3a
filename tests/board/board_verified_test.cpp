// Verified boards, at the handler: a post carries its run, the run is played back by the
// game's rules, and only a run that ends with exactly the posted score is kept, verified
// and with its replay. The workers and the wait are run by hand, on a clock of the test's.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "board_support.h"
#include "pg_server.h"
#include "pg_store.h"
#include "posted_runs.h"
#include "shared/rules_version.h"

namespace quorvex::board {
namespace {

using testing::golden_post;
using testing::golden_records;
using testing::golden_runs;
using testing::tag_of;
using testing::with_line;

const std::string rules = std::to_string(rules_version);

class VerifiedTest : public ::testing::TestWithParam<const char*> {
protected:
    VerifiedTest() : gate_(FloodLimits{1e6, 1e6, 64}) {}
    void SetUp() override {
        store_ = testing::fresh_store(GetParam());
        if (!store_) GTEST_SKIP() << testing::PgServer::why();
        store_->ensure_boards(system_random_chars);
        ready_ = std::make_unique<ReadyBoards>(*store_);
        commit_ = std::make_unique<GroupCommit>(*store_, *ready_, GroupCommit::Run::by_hand);
        verdicts_ = std::make_unique<VerdictWait>(*store_, std::chrono::seconds(2), VerdictWait::Run::by_hand);
        verifiers_ = std::make_unique<RunVerifiers>(
            *store_, *ready_, VerifierSettings{0},
            [this](std::int64_t job, const RunOutcome& o) { verdicts_->judged(job, o); });
        handler_ = make_handler(false);
    }
    std::unique_ptr<ScoreHandler> make_handler(bool open) {
        return std::make_unique<ScoreHandler>(*store_, *ready_, *commit_, gate_,
                                              PostedRuns{*verifiers_, *verdicts_, open});
    }

    // A post as the game makes it, answered now or once its run has been played (by hand).
    Reply post(const std::string& mode, const std::string& player, std::int64_t score, std::string body,
               const std::string& rules_key = rules, const std::string& peer = "10.0.0.1") {
        Query q{{"tagid", tag_of(*store_, mode_by_id(mode)->mode)}, {"player", player}, {"score", std::to_string(score)}};
        if (!rules_key.empty()) q.emplace("rules", rules_key);
        std::optional<Reply> later;
        auto now = handler_->handle(q, std::move(body), peer, t0_, [&](Reply r) { later = std::move(r); });
        if (now) return *now;
        EXPECT_FALSE(later) << "answered before its run was played";
        commit_->commit_waiting();
        verifiers_->run_waiting();
        EXPECT_TRUE(later);
        return later ? *later : Reply{0, {}, {}};
    }
    nlohmann::json best(const std::string& mode) {
        std::optional<Reply> later;
        const auto r = handler_->handle({{"tagid", tag_of(*store_, mode_by_id(mode)->mode)}, {"getscore", "10"}}, "10.0.0.9",
                                        t0_, [&](Reply) {});
        EXPECT_TRUE(r && r->status == 200);
        return r ? nlohmann::json::parse(r->body) : nlohmann::json();
    }

    std::unique_ptr<Store> store_;
    FloodGate gate_;
    std::unique_ptr<ReadyBoards> ready_;
    std::unique_ptr<GroupCommit> commit_;
    std::unique_ptr<VerdictWait> verdicts_;
    std::unique_ptr<RunVerifiers> verifiers_;
    std::unique_ptr<ScoreHandler> handler_;
    const Clock::time_point t0_{};
};

TEST_P(VerifiedTest, AnHonestRunOfEachModeIsKeptVerifiedWithItsReplay) {
    for (const auto& g : golden_runs) {
        const std::string body = golden_post(g.mode);
        const Reply r = post(g.mode, "Ace", g.score, body);
        EXPECT_EQ(r.status, 200) << g.mode << ": " << r.body;
        EXPECT_EQ(nlohmann::json::parse(r.body), nlohmann::json({{"ok", true}, {"verified", true}})) << g.mode;
        const auto rows = best(g.mode);
        ASSERT_EQ(rows.size(), 1u) << g.mode;
        EXPECT_EQ(rows[0]["player"], "Ace");
        EXPECT_EQ(rows[0]["score"], g.score);
        EXPECT_EQ(rows[0]["verified"], true);
        ASSERT_TRUE(rows[0]["replay"].is_number_integer()) << rows[0];
        EXPECT_EQ(store_->replay(rows[0]["replay"].get<std::int64_t>()), body) << g.mode;
    }
    EXPECT_EQ(store_->runs_waiting(""), 0);
}

TEST_P(VerifiedTest, ARunThatDoesNotPlayToItsScoreIsRefusedWithItsReasonAndNothingKept) {
    const std::string rush = golden_records("rush");
    struct Case {
        const char* what;
        std::int64_t score;
        std::string body;
        std::string rules_key;
        int status;
        const char* reason;  // the start of its one line
    };
    const Case cases[] = {
        // The ship stands still for one frame of its flight.
        {"one record changed", 68820, pack_replay(with_line(rush, 5 * 1000 + 2, "0")), rules, 422,
         "the replay scores 11410, not 68820"},
        {"the score raised by 10", 68830, pack_replay(rush), rules, 422, "the replay scores 68820, not 68830"},
        {"a ship flown through the wall", 0, pack_replay(testing::through_the_wall()), rules, 422,
         "the replay holds a record no ship can make at frame 34"},
        {"a walk that jumps", 68820, pack_replay(with_line(rush, 5 * 200 + 3, "99")), rules, 422,
         "the replay holds a record no ship can make at frame 201"},
        {"a truncated body", 68820, pack_replay(rush).substr(0, 1000), rules, 422, "the replay is not a whole packed"},
        {"a garbage body", 68820, std::string(4000, 'x'), rules, 422, "the replay is not a whole packed"},
        {"records cut short", 68820, pack_replay(rush.substr(0, rush.size() / 2)), rules, 422,
         "the replay runs out before the run ends"},
        {"another rules version", 68820, pack_replay(rush), std::to_string(rules_version + 1), 400, "other rules version"},
        {"no rules version", 68820, pack_replay(rush), "", 400, "other rules version"},
        {"no body", 68820, "", rules, 400, "no replay"},
    };
    for (const Case& c : cases) {
        const Reply r = post("rush", "Cheat", c.score, c.body, c.rules_key);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        EXPECT_EQ(r.body.rfind(c.reason, 0), 0u) << c.what << ": " << r.body;
        EXPECT_EQ(r.body.find('\n'), r.body.size() - 1) << c.what << ": one line";
        EXPECT_EQ(r.content_type.rfind("text/plain", 0), 0u) << c.what;
    }
    EXPECT_EQ(best("rush"), nlohmann::json::array());
    EXPECT_EQ(store_->runs_waiting(""), 0);
}

TEST_P(VerifiedTest, NameAndScoreAreCheckedBeforeTheRunIsQueued) {
    EXPECT_EQ(post("rush", "", 68820, golden_post("rush")).status, 400);
    EXPECT_EQ(post("rush", "Ace", -1, golden_post("rush")).status, 400);
    EXPECT_EQ(store_->runs_waiting(""), 0);
}

TEST_P(VerifiedTest, NoVerdictWithinTheWaitAnswersQueuedAndTheEntryAppearsOncePlayed) {
    std::optional<Reply> answer;
    int answers = 0;
    const Query q{{"tagid", tag_of(*store_, Mode::rush)}, {"player", "Ace"}, {"score", "68820"}, {"rules", rules}};
    EXPECT_FALSE(handler_->handle(q, golden_post("rush"), "10.0.0.1", t0_, [&](Reply r) {
        answer = std::move(r);
        ++answers;
    }));
    verdicts_->look(t0_ + std::chrono::milliseconds(1999));
    EXPECT_FALSE(answer) << "answered before the wait ran out";
    verdicts_->look(t0_ + std::chrono::seconds(2));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 202);
    EXPECT_EQ(nlohmann::json::parse(answer->body), nlohmann::json({{"queued", true}}));
    EXPECT_EQ(best("rush"), nlohmann::json::array());  // not before it is played
    EXPECT_EQ(verifiers_->run_waiting(), 1u);
    const auto rows = best("rush");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["verified"], true);
    EXPECT_EQ(answers, 1);  // the verdict answers no one twice
}

TEST_P(VerifiedTest, AFifthRunWaitingFromOneAddressIsTurnedAway) {
    const Query q{{"tagid", tag_of(*store_, Mode::rush)}, {"player", "Ace"}, {"score", "68820"}, {"rules", rules}};
    std::vector<std::optional<Reply>> answers(6);
    const auto send = [&](std::size_t i, const char* peer) {
        return handler_->handle(q, golden_post("rush"), peer, t0_, [&answers, i](Reply r) { answers[i] = std::move(r); });
    };
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(send(i, "10.0.0.1")) << i;
    const auto fifth = send(4, "10.0.0.1");
    ASSERT_TRUE(fifth);
    EXPECT_EQ(fifth->status, 429);
    EXPECT_EQ(fifth->body, "too many runs waiting from this address\n");
    EXPECT_FALSE(send(5, "10.0.0.2"));  // another address has its own four
    EXPECT_EQ(store_->runs_waiting("10.0.0.1"), 4);
    // One player's runs to one board are played in the order they came: all six accepted.
    EXPECT_EQ(verifiers_->run_waiting(), 5u);
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u}) {
        ASSERT_TRUE(answers[i]) << i;
        EXPECT_EQ(answers[i]->status, 200) << i;
    }
    EXPECT_FALSE(send(4, "10.0.0.1"));  // nothing waits: the address may post again
    verifiers_->run_waiting();
    ASSERT_TRUE(answers[4]);
    EXPECT_EQ(answers[4]->status, 200);
}

// Another instance on the same database played the run: the waiting post learns its verdict
// from the store, and a read that follows the answer already shows the entry, whether or not
// word of the change has come from the other instance yet.
TEST_P(VerifiedTest, AVerdictReachedElsewhereIsFoundInTheStore) {
    std::optional<Reply> answer;
    const Query q{{"tagid", tag_of(*store_, Mode::pacifism)}, {"player", "Ace"}, {"score", "376"}, {"rules", rules}};
    EXPECT_FALSE(handler_->handle(q, golden_post("pacifism"), "10.0.0.1", t0_, [&](Reply r) { answer = std::move(r); }));
    ReadyBoards its_ready(*store_);  // the other instance's replies
    RunVerifiers elsewhere(*store_, its_ready, VerifierSettings{0}, RunVerifiers::Judged{});
    EXPECT_EQ(elsewhere.run_waiting(), 1u);
    EXPECT_FALSE(answer);
    verdicts_->look(t0_ + std::chrono::milliseconds(20));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    const auto rows = best("pacifism");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["player"], "Ace");
    EXPECT_EQ(rows[0]["verified"], true);
}

TEST_P(VerifiedTest, AnOpenBoardKeepsAPostWithoutItsRunUnverifiedAndStillPlaysOneWithIt) {
    handler_ = make_handler(true);
    EXPECT_EQ(post("endless", "Old", 9000, "", "").status, 200);
    EXPECT_EQ(post("endless", "Cheat", 50, std::string(100, 'x')).status, 422);
    EXPECT_EQ(post("endless", "Ace", 40, golden_post("endless"), "7").status, 400);  // other rules
    EXPECT_EQ(post("endless", "Ace", 40, golden_post("endless")).status, 200);
    const auto rows = best("endless");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], nlohmann::json::parse(R"({"player":"Old","score":9000,"verified":false,"replay":null})"));
    EXPECT_EQ(rows[1]["player"], "Ace");
    EXPECT_EQ(rows[1]["verified"], true);
}

// A stop gives up the run being played: no verdict is kept for it, and it waits on in the
// store, handed back, so the next start plays it at once rather than after its lease.
TEST_P(VerifiedTest, AStopWhileARunPlaysJudgesNothing) {
    RunVerifiers* self = nullptr;
    bool saw_the_stop = false;
    RunVerifiers stopping(*store_, *ready_, VerifierSettings{0}, RunVerifiers::Judged{},
                          [&](const PostedRun& run, const KeepGoing& keep_going) {
                              self->stop();  // the service stops while the run plays
                              saw_the_stop = !keep_going();
                              return check_by_the_rules(run, keep_going);
                          });
    self = &stopping;
    const Query q{{"tagid", tag_of(*store_, Mode::rush)}, {"player", "Ace"}, {"score", "68820"}, {"rules", rules}};
    EXPECT_FALSE(handler_->handle(q, golden_post("rush"), "10.0.0.1", t0_, [](Reply) {}));
    EXPECT_EQ(stopping.run_waiting(), 1u);
    EXPECT_TRUE(saw_the_stop);
    EXPECT_EQ(store_->runs_waiting(""), 1);
    EXPECT_EQ(best("rush"), nlohmann::json::array());

    RunVerifiers next_start(*store_, *ready_, VerifierSettings{0}, RunVerifiers::Judged{});
    EXPECT_EQ(next_start.run_waiting(), 1u);
    EXPECT_EQ(store_->runs_waiting(""), 0);
    const auto rows = best("rush");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["verified"], true);
}

INSTANTIATE_TEST_SUITE_P(Store, VerifiedTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& run) { return std::string(run.param); });

}  // namespace
}  // namespace quorvex::board
