// Fuzzes the score handler with raw query strings, the way a stranger's request reaches it
// after the HTTP server: split and percent-decoded, then answered. Whatever comes in, the
// reply is one of the service's statuses, a 200 is well-formed JSON, and a read never shows
// more than ten rows. The boards' tags are fixed here ("aaaaaaaaaa" + mode id + "aaaaa") so
// the seeds reach the handling behind the tag check.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "board_store.h"
#include "flood_gate.h"
#include "group_commit.h"
#include "ready_boards.h"
#include "score_handler.h"

namespace {

using namespace quorvex::board;

struct Service {
    Service() : store(":memory:"), gate(FloodLimits{1, 5, 64}) {
        store.ensure_boards([](std::size_t n) { return std::string(n, 'a'); });
        ready = std::make_unique<ReadyBoards>(store);
        commit = std::make_unique<GroupCommit>(store, *ready, GroupCommit::Run::by_hand);
        // The queries carry no run: open boards keep their posts as posted.
        verdicts = std::make_unique<VerdictWait>(store, std::chrono::seconds(2), VerdictWait::Run::by_hand);
        verifiers = std::make_unique<RunVerifiers>(store, *ready, VerifierSettings{0}, RunVerifiers::Judged{});
        handler = std::make_unique<ScoreHandler>(store, *ready, *commit, gate,
                                                 PostedRuns{*verifiers, *verdicts, true});
    }
    BoardStore store;
    FloodGate gate;
    std::unique_ptr<ReadyBoards> ready;
    std::unique_ptr<GroupCommit> commit;
    std::unique_ptr<VerdictWait> verdicts;
    std::unique_ptr<RunVerifiers> verifiers;
    std::unique_ptr<ScoreHandler> handler;
};

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::unique_ptr<Service> service;
    static std::uint64_t runs = 0;
    // A fresh store now and then keeps the memory of a long run flat.
    if (!service || ++runs % 20000 == 0) service = std::make_unique<Service>();
    if (size == 0) return 0;

    // The first byte picks one of four peers; the clock moves on a little each run, so the
    // flood gate both refuses and refills.
    const std::string peer = "10.0.0." + std::to_string(data[0] & 3);
    const std::string raw(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto now = Clock::time_point{} + std::chrono::milliseconds(runs * 50);

    // A post is answered once committed: here by hand, at once.
    std::optional<Reply> later;
    auto now_reply = service->handler->handle(parse_query(raw), peer, now,
                                              [&](Reply r) { later = std::move(r); });
    if (!now_reply) service->commit->commit_waiting();
    check(now_reply.has_value() != later.has_value());
    const Reply reply = now_reply ? *now_reply : *later;
    check(reply.status == 200 || reply.status == 400 || reply.status == 403 || reply.status == 429);
    check(!reply.body.empty());
    if (reply.status == 200) {
        const auto json = nlohmann::json::parse(reply.body, nullptr, false);
        check(!json.is_discarded());
        if (json.is_array()) {
            check(json.size() <= 10);
            for (const auto& row : json) check(row["player"].is_string() && row["score"].is_number_integer());
        } else {
            check(json == nlohmann::json({{"ok", true}}));
        }
    }
    return 0;
}
