// The service's bookkeeping of time, on a clock of the test's own: the deadlines of a
// connection's request and the once-a-minute lines of the refusal log.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "connection_deadlines.h"
#include "refusal_log.h"

namespace quorvex::board {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

std::set<int> cut_at(ConnectionDeadlines& d, ConnectionDeadlines::Clock::time_point now) {
    std::set<int> cut;
    d.cut_overdue(now, [&](int fd) { cut.insert(fd); });
    return cut;
}

TEST(ConnectionDeadlines, HeadAndBodyEachHaveTheirTime) {
    ConnectionDeadlines d({seconds(10), seconds(4)});
    const ConnectionDeadlines::Clock::time_point t0{};
    const auto dripper = d.open(7, t0);  // never finishes its head
    const auto player = d.open(8, t0);   // a head in time, then a body that stalls
    const auto quick = d.open(9, t0);    // answered, then idle before its next request
    d.head_read(player, t0 + seconds(2));
    d.head_read(quick, t0 + seconds(1));
    d.answered(quick, t0 + seconds(1));

    EXPECT_EQ(cut_at(d, t0 + milliseconds(5999)), std::set<int>{});
    EXPECT_EQ(cut_at(d, t0 + seconds(6)), std::set<int>{8});  // 2 s + the body's 4 s
    EXPECT_EQ(cut_at(d, t0 + seconds(10)), std::set<int>{7});  // cut once, not again
    EXPECT_EQ(cut_at(d, t0 + seconds(11)), std::set<int>{9});  // its next head from 1 s
    EXPECT_EQ(cut_at(d, t0 + seconds(60)), std::set<int>{});
    EXPECT_EQ(d.open_count(), 3u);  // cut is not closed: the server closes them
    d.close(dripper);
    EXPECT_EQ(d.open_count(), 2u);
}

TEST(ConnectionDeadlines, NoDeadlineWhileTheServiceWorks) {
    ConnectionDeadlines d({seconds(10), seconds(4)});
    const ConnectionDeadlines::Clock::time_point t0{};
    const auto post = d.open(3, t0);
    d.head_read(post, t0);
    d.working(post);  // its commit is slow: the wait is ours
    EXPECT_EQ(cut_at(d, t0 + seconds(30)), std::set<int>{});
    d.answered(post, t0 + seconds(30));
    EXPECT_EQ(cut_at(d, t0 + seconds(39)), std::set<int>{});
    EXPECT_EQ(cut_at(d, t0 + seconds(40)), std::set<int>{3});
    d.close(post);
    d.head_read(post, t0);  // a connection gone is forgotten, whatever comes late for it
    EXPECT_EQ(cut_at(d, t0 + seconds(99)), std::set<int>{});
    EXPECT_EQ(d.open_count(), 0u);
}

TEST(RefusalLog, OneLineAMinutePerKindWithTheCount) {
    std::vector<std::string> lines;
    RefusalLog log([&](const std::string& line) { lines.push_back(line); });
    const RefusalLog::Clock::time_point t0{};
    log.refused("400 bad name", t0);  // the first is told at once
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "quorvex-board: refused 1 request: 400 bad name");
    for (int i = 1; i <= 600; ++i) log.refused("400 bad name", t0 + milliseconds(i * 100));
    log.refused("403 unknown board", t0 + seconds(1));  // another kind has its own minute
    ASSERT_EQ(lines.size(), 3u);
    // Those within the minute were counted; the one at 60 s writes them all.
    EXPECT_EQ(lines[1], "quorvex-board: refused 600 requests in the last minute: 400 bad name");
    EXPECT_EQ(lines[2], "quorvex-board: refused 1 request: 403 unknown board");
    for (int i = 0; i < 5; ++i) log.refused("400 bad name", t0 + seconds(61));
    log.flush(t0 + seconds(119));
    EXPECT_EQ(lines.size(), 3u);
    // A burst that stops is told by the flush once its minute is over.
    log.flush(t0 + seconds(120));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "quorvex-board: refused 5 requests in the last minute: 400 bad name");
    log.flush(t0 + seconds(600));
    EXPECT_EQ(lines.size(), 4u);  // nothing waits: nothing written
}

}  // namespace
}  // namespace quorvex::board
