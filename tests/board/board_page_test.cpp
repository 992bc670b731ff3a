// The boards' web page: names shown as text whatever they hold, scores grouped by
// thousands, the day and the replay link of each entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "board_page.h"

namespace quorvex::board {
namespace {

TEST(BoardPage, TextIsEscapedForElementsAndAttributes) {
    // An ampersand must not be escaped again after the other signs, or "&lt;" would turn into
    // "&amp;lt;"; the first case would show it.
    const std::pair<const char*, const char*> cases[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"a&b", "a&amp;b"},
        {"\"quoted\" 'too'", "&quot;quoted&quot; &#39;too&#39;"},
        {"Anonymous", "Anonymous"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(escape_html(in), out) << in;
}

TEST(BoardPage, ScoresAreGroupedByThousands) {
    // 999 and 1000 stand on either side of the first comma. The smallest int64 has no positive
    // counterpart in its type, so code that simply negated the number before grouping would
    // overflow.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {68820, "68,820"}, {1045310, "1,045,310"},
        {-1234, "-1,234"}, {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(with_thousands(in), out) << in;
}

TEST(BoardPage, TheDayIsTheUtcDateOfTheEntry) {
    EXPECT_EQ(day_of(0), "1970-01-01");
    // Times are milliseconds since 1970: 1798848000000 is exactly 20820 days of 86400000, so one
    // less still falls on the day before.
    EXPECT_EQ(day_of(1798848000000 - 1), "2027-01-01");  // the last millisecond of the day
    EXPECT_EQ(day_of(1798848000000), "2027-01-02");
}

TEST(BoardPage, EachBoardListsItsRowsWithMarksAndLinks) {
    const std::string page = board_page({
        PageBoard{"Rush", {PageRow{"<script>alert(1)</script>", 68820, true, 1798848000000, 7},
                           PageRow{"Bob", 500, false, 1798848000000, std::nullopt}}},
        PageBoard{"Endless", {}},
    });
    // This holds for the whole page, so the page's own markup may not contain a bare script tag
    // either.
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("68,820"), std::string::npos);
    EXPECT_NE(page.find("href=\"/replay/7\""), std::string::npos);
    // The search starts at Bob's name, past the link of the row above.
    EXPECT_EQ(page.find("href=\"/replay/", page.find("Bob")), std::string::npos);  // no replay, no link
    EXPECT_NE(page.find("2027-01-02"), std::string::npos);
    EXPECT_NE(page.find("No scores yet."), std::string::npos);
    // Boards appear in the order given.
    EXPECT_LT(page.find("Rush"), page.find("Endless"));
}

}  // namespace
}  // namespace quorvex::board
