// The service's command line as its parser reads it: the values kept, and one line naming
// what is wrong with anything else.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "options.h"

namespace quorvex::board {
namespace {

TEST(BoardOptions, KeepsEachValueAndDefaultsTheRest) {
    // Both spellings, "--name=value" and "--name value", are mixed on purpose. "--bur" is taken
    // for --burst, while "--p" is refused in the next test because --port, --per-address and
    // --print-config all begin so. The closing "--" ends the options, and with nothing behind it
    // leaves no operand to refuse.
    const ParsedOptions p = parse_options({"--bind=0.0.0.0", "--port", "9000", "--db", "--odd.db", "--rate",
                                           "0.5", "--bur=4", "--per-address", "3", "--verifiers", "5", "--open-boards", "--"});
    // Fatal, because the lines below dereference the optional.
    ASSERT_TRUE(p.options) << p.error;
    EXPECT_EQ(p.options->bind, "0.0.0.0");
    EXPECT_EQ(p.options->port, 9000);
    // A value is the next word, whatever it looks like; a long name may be shortened.
    EXPECT_EQ(p.options->db, "--odd.db");
    EXPECT_EQ(p.options->flood.rate, 0.5);
    EXPECT_EQ(p.options->flood.burst, 4.0);
    EXPECT_EQ(p.options->per_address, 3u);
    EXPECT_EQ(p.options->verifiers, 5);
    EXPECT_TRUE(p.options->open_boards);
    // A count given outright wins over the cores: 5 on 16 cores stays 5, not 15.
    EXPECT_EQ(verifier_threads(*p.options, 16), 5);
    EXPECT_FALSE(p.options->help || p.options->version || p.options->print_config);

    const ParsedOptions none = parse_options({});
    ASSERT_TRUE(none.options);
    EXPECT_EQ(none.options->bind, "127.0.0.1");
    EXPECT_EQ(none.options->port, 8787);
    EXPECT_EQ(none.options->db, "");
    EXPECT_EQ(none.options->per_address, 32u);
    // Boards are verified unless told otherwise; the workers are the cores less one.
    EXPECT_FALSE(none.options->open_boards);
    EXPECT_EQ(verifier_threads(*none.options, 16), 15);
    EXPECT_EQ(verifier_threads(*none.options, 2), 1);
    // One less than 0 would be -1, so the result is held at 1 or more: there is always a worker to
    // verify runs.
    EXPECT_EQ(verifier_threads(*none.options, 0), 1);  // the count of cores unknown
    EXPECT_TRUE(parse_options({"-h"}).options->help);
    EXPECT_TRUE(parse_options({"--print-config", "--version"}).options->version);
}

TEST(BoardOptions, RefusesWhatItDoesNotKnowInOneLine) {
    struct Case {
        std::vector<std::string> args;
        // Only the middle of the message; the loop adds the program's name in front and the hint
        // at --help behind.
        std::string error;
    };
    // The values sit just outside what is taken: 70000 is past the last port, "12ab" starts as a
    // number but does not end as one, and 100001 shows that connections have an upper limit too.
    // "--bind=" counts as a value left out, and after "--" even "--help" is an operand.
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
        {{"--per-address", "0"}, "--per-address wants a number of connections from 1"},
        {{"--per-address=100001"}, "--per-address wants a number of connections from 1"},
        {{"--p", "1"}, "unknown option '--p'"},
        {{"--verifiers", "0"}, "--verifiers wants a number of threads from 1 to 1024"},
        {{"--open-boards=yes"}, "--open-boards takes no value"},
        {{"stray"}, "unexpected operand 'stray'"},
        {{"--", "--help"}, "unexpected operand '--help'"},
    };
    for (const Case& c : cases) {
        // Names the failing case by its first word, so each case needs at least one argument.
        SCOPED_TRACE(c.args[0]);
        const ParsedOptions p = parse_options(c.args);
        EXPECT_FALSE(p.options);
        EXPECT_EQ(p.error, "quorvex-board: " + c.error + " (see --help)");
    }
}

// An environment of these variables alone.
Environment only(std::map<std::string, std::string> vars) {
    // The map is moved into the closure, which therefore owns its variables and can be called
    // after this function has returned.
    return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
        const auto it = vars.find(name);
        // The rule that empty means unset is applied here, before the parser sees the value: a
        // variable holding "" reaches it as nullopt, just like one that is absent.
        if (it == vars.end() || it->second.empty()) return std::nullopt;
        return it->second;
    };
}

TEST(BoardOptions, TheEnvironmentGivesSettingsTheCommandLineOverrides) {
    const auto env = only({{"QUORVEX_BOARD_BIND", "0.0.0.0"},
                           {"QUORVEX_BOARD_PORT", "9001"},
                           {"QUORVEX_BOARD_DB", "/var/lib/quorvex-board/board.db"},
                           {"QUORVEX_BOARD_RATE", "5"},
                           {"QUORVEX_BOARD_BURST", ""},
                           {"QUORVEX_BOARD_PER_ADDRESS", "8"}});
    const ParsedOptions from_env = parse_options({}, env);
    ASSERT_TRUE(from_env.options) << from_env.error;
    EXPECT_EQ(from_env.options->bind, "0.0.0.0");
    EXPECT_EQ(from_env.options->port, 9001);
    EXPECT_EQ(from_env.options->db, "/var/lib/quorvex-board/board.db");
    EXPECT_EQ(from_env.options->flood.rate, 5.0);
    // Compared with a default-built FloodLimits rather than a number, so the test still holds when
    // the default changes.
    EXPECT_EQ(from_env.options->flood.burst, FloodLimits{}.burst) << "an empty variable counts as unset";
    EXPECT_EQ(from_env.options->per_address, 8u);

    // The override works option by option: port, db and per-address come from the command line,
    // while bind, not given there, keeps the variable's value.
    const ParsedOptions both = parse_options({"--port", "9002", "--db=/tmp/b.db", "--per-address=2"}, env);
    ASSERT_TRUE(both.options) << both.error;
    EXPECT_EQ(both.options->port, 9002);
    EXPECT_EQ(both.options->db, "/tmp/b.db");
    EXPECT_EQ(both.options->bind, "0.0.0.0");
    EXPECT_EQ(both.options->per_address, 2u);
}

TEST(BoardOptions, ABadSettingInTheEnvironmentIsNamedByItsVariable) {
    struct Case {
        const char* variable;
        const char* value;
        const char* why;
    };
    // No value here may be empty, since only() would report it as unset and the parser would have
    // nothing to refuse.
    const Case cases[] = {{"QUORVEX_BOARD_PORT", "80000", "wants 0 to 65535"},
                          {"QUORVEX_BOARD_RATE", "fast", "wants requests per second above 0"},
                          {"QUORVEX_BOARD_BURST", "0", "wants a number of requests from 1"},
                          {"QUORVEX_BOARD_PER_ADDRESS", "-1", "wants a number of connections from 1"},
                          {"QUORVEX_BOARD_VERIFIERS", "many", "wants a number of threads from 1 to 1024"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        // The environment holds this one variable, so the error can come from no other setting.
        const ParsedOptions p = parse_options({}, only({{c.variable, c.value}}));
        EXPECT_FALSE(p.options);
        EXPECT_EQ(p.error, std::string("quorvex-board: ") + c.variable + " " + c.why + " (see --help)");
        // Given on the command line, the option stands in for the variable, bad or not.
        std::string option = std::string(c.variable).substr(std::string("QUORVEX_BOARD_").size());
        // Turns the rest of the variable's name into the option's: PER_ADDRESS becomes
        // per-address. The cast to unsigned char is needed because tolower is undefined for
        // negative values other than EOF.
        for (char& ch : option)
            ch = ch == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // 7 is used because it is valid for all five options: a port, a rate, a burst, a count of
        // connections and a count of threads.
        const ParsedOptions over = parse_options({"--" + option, "7"}, only({{c.variable, c.value}}));
        EXPECT_TRUE(over.options) << over.error;
    }
}

}  // namespace
}  // namespace quorvex::board
