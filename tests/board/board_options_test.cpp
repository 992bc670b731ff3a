// The service's command line as its parser reads it: the values kept, and one line naming
// what is wrong with anything else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"

namespace quorvex::board {
namespace {

TEST(BoardOptions, KeepsEachValueAndDefaultsTheRest) {
    const ParsedOptions p = parse_options({"--bind=0.0.0.0", "--port", "9000", "--db", "--odd.db", "--rate",
                                           "0.5", "--bur=4", "--"});
    ASSERT_TRUE(p.options) << p.error;
    EXPECT_EQ(p.options->bind, "0.0.0.0");
    EXPECT_EQ(p.options->port, 9000);
    // A value is the next word, whatever it looks like; a long name may be shortened.
    EXPECT_EQ(p.options->db, "--odd.db");
    EXPECT_EQ(p.options->flood.rate, 0.5);
    EXPECT_EQ(p.options->flood.burst, 4.0);
    EXPECT_FALSE(p.options->help || p.options->version || p.options->print_config);

    const ParsedOptions none = parse_options({});
    ASSERT_TRUE(none.options);
    EXPECT_EQ(none.options->bind, "127.0.0.1");
    EXPECT_EQ(none.options->port, 8787);
    EXPECT_EQ(none.options->db, "");
    EXPECT_TRUE(parse_options({"-h"}).options->help);
    EXPECT_TRUE(parse_options({"--print-config", "--version"}).options->version);
}

TEST(BoardOptions, RefusesWhatItDoesNotKnowInOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--help=yes"}, "--help takes no value"},
        {{"--port"}, "--port needs a value"},
        {{"--bind="}, "--bind needs a value"},
        {{"--port", "70000"}, "--port wants 0 to 65535"},
        {{"--port=12ab"}, "--port wants 0 to 65535"},
        {{"--rate", "0"}, "--rate wants requests per second above 0"},
        {{"--burst", "0.5"}, "--burst wants a number of requests from 1"},
        {{"stray"}, "unexpected operand 'stray'"},
        {{"--", "--help"}, "unexpected operand '--help'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const ParsedOptions p = parse_options(c.args);
        EXPECT_FALSE(p.options);
        EXPECT_EQ(p.error, "quorvex-board: " + c.error + " (see --help)");
    }
}

}  // namespace
}  // namespace quorvex::board
