/*
 * Turns the command line and the environment into checked Options, and holds the small helpers
 * that start-up needs. parse_options works in two passes: getopt_long first sets the flags and
 * collects the values given, then each setting is taken from those values or from its environment
 * variable. Both sources go through take_value, so they meet the same limits, and the first error
 * ends the parse with a single message. getopt_long keeps its state in globals (optind, optopt,
 * optarg), so two parses must not run at once.
 */
#include "options.h"

#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace quorvex::board {

namespace {
// T is deduced from the limits and the target together, so the limits must be written in the
// field's own type, such as 1u for an unsigned one.
template <class T>
bool parse_number(const std::string& text, T min, T max, T& out) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "80x" stops at the x and is refused, as are a leading
    // space or plus sign, which from_chars does not skip.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
    if (value < min || value > max) return false;
    // Written only on success, so a refused value leaves the default in place.
    out = value;
    return true;
}
}  // namespace

namespace {
// What getopt_long hands back for each option: a long name's own number, never a letter,
// so that its complaints about a long option and a short one are told apart.
enum : int { opt_help = 256, opt_version, opt_print_config, opt_open_boards, opt_bind, opt_port, opt_db,
             opt_rate, opt_burst, opt_per_address, opt_verifiers };

// Rows are found by subtraction: opt_port is 261, and 261 - 256 gives row 5, "port". A new option
// must take the same place here and in the enum. The assertion below compares one row only, so two
// rows swapped higher up would still compile.
constexpr option long_options[] = {
    {"help", no_argument, nullptr, opt_help},
    {"version", no_argument, nullptr, opt_version},
    {"print-config", no_argument, nullptr, opt_print_config},
    {"open-boards", no_argument, nullptr, opt_open_boards},
    {"bind", required_argument, nullptr, opt_bind},
    {"port", required_argument, nullptr, opt_port},
    {"db", required_argument, nullptr, opt_db},
    {"rate", required_argument, nullptr, opt_rate},
    {"burst", required_argument, nullptr, opt_burst},
    {"per-address", required_argument, nullptr, opt_per_address},
    {"verifiers", required_argument, nullptr, opt_verifiers},
    {nullptr, 0, nullptr, 0},
};
// The table is in the numbers' order, so an option's name is found from its number.
static_assert(long_options[opt_verifiers - opt_help].val == opt_verifiers);

// The option getopt_long complained of: the word for a long one, "-x" for a letter.
std::string offending(const std::vector<char*>& argv) {
    // glibc sets optopt to 0 for an unknown long option and to the option's number for a known one
    // used wrongly. In both cases optind has already moved past the word, hence the minus one. A
    // letter may sit inside a cluster such as "-hx", so it is named by itself.
    if (optopt == 0 || optopt >= opt_help) return argv[static_cast<std::size_t>(optind - 1)];
    return std::string("-") + static_cast<char>(optopt);
}

// Why a value does not fit its option, or empty when it fits (and is kept in `o`).
std::string take_value(int option, const std::string& v, Options& o) {
    // Catches "--port=" as well as an empty separate word, before any number is read.
    if (v.empty()) return "needs a value";
    switch (option) {
    case opt_bind: o.bind = v; return {};
    case opt_db: o.db = v; return {};
    // 0 is let through because it asks for a free port.
    case opt_port: return parse_number(v, 0, 65535, o.port) ? "" : "wants 0 to 65535";
    case opt_rate: return parse_number(v, 0.001, 1e9, o.flood.rate) ? "" : "wants requests per second above 0";
    case opt_burst: return parse_number(v, 1.0, 1e9, o.flood.burst) ? "" : "wants a number of requests from 1";
    // Starts at 1 because 0 in this field means that no number was given; verifier_threads then
    // works one out.
    case opt_verifiers: return parse_number(v, 1, 1024, o.verifiers) ? "" : "wants a number of threads from 1 to 1024";
    default:
        // Only opt_per_address comes here, from the list of settings in parse_options. A new
        // setting needs its own case, or it would be stored as a connection count.
        return parse_number(v, 1u, 100000u, o.per_address) ? "" : "wants a number of connections from 1";
    }
}
}  // namespace

// Treating an empty variable as unset lets a configuration file leave a setting blank and get the
// default, where an empty option on the command line is an error.
std::optional<std::string> process_environment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

ParsedOptions parse_options(const std::vector<std::string>& args, const Environment& environment) {
    Options o;
    // getopt_long reorders the words it is given: it works on a copy of its own.
    std::vector<std::string> words{"quorvex-board"};
    // getopt_long begins at index 1, so the program's name must fill index 0; `args` comes without
    // it.
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `words`, which must not grow or change from here on.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());
    const auto bad = [](const std::string& why) {
        return ParsedOptions{std::nullopt, "quorvex-board: " + why + " (see --help)"};
    };

    // Quiet (the messages are the service's own), from the start (a second parse in the
    // same process begins afresh), ':' for a value that is missing.
    opterr = 0;
    // 0 rather than 1 makes glibc reset its hidden position too, which a parse that returned early
    // may have left in the middle of a word.
    optind = 0;
    std::map<int, std::string> given;  // the values on the command line, the last of each
    for (int c = 0; (c = getopt_long(argc, argv.data(), ":h", long_options, nullptr)) != -1;) {
        switch (c) {
        case 'h':
        case opt_help: o.help = true; break;
        case opt_version: o.version = true; break;
        case opt_print_config: o.print_config = true; break;
        case opt_open_boards: o.open_boards = true; break;
        case ':': return bad(offending(argv) + " needs a value");
        case '?': {
            const std::string word = offending(argv);
            // A known long option was given a value it does not take: "--help=x" is cut at the
            // equals sign and reported as "--help takes no value".
            if (optopt >= opt_help) return bad(word.substr(0, word.find('=')) + " takes no value");
            return bad("unknown option '" + word + "'");
        }
        default: given[c] = optarg;
        }
    }
    // glibc moves operands behind the options unless POSIXLY_CORRECT is set, so the options after
    // a stray word are still read before it is reported.
    if (optind < argc) return bad("unexpected operand '" + std::string(argv[static_cast<std::size_t>(optind)]) + "'");

    // Each setting from its option, or else from its variable in the environment.
    for (const int option : {opt_bind, opt_port, opt_db, opt_rate, opt_burst, opt_per_address, opt_verifiers}) {
        const std::string name = long_options[option - opt_help].name;
        std::string from;
        std::optional<std::string> value;
        if (const auto it = given.find(option); it != given.end()) {
            from = "--" + name;
            value = it->second;
        } else {
            // The variable's name is built from the option's: "per-address" becomes
            // QUORVEX_BOARD_PER_ADDRESS. Renaming an option therefore renames its variable.
            from = "QUORVEX_BOARD_" + name;
            for (char& ch : from) {
                ch = ch == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            }
            // Asked only when the option is absent, so a bad value in a variable does no harm once
            // the option overrides it.
            value = environment(from);
        }
        if (!value) continue;
        // `from` names the source that was used, so the message points to the option or to the
        // variable.
        if (const std::string why = take_value(option, *value, o); !why.empty()) return bad(from + " " + why);
    }
    return {o, {}};
}

bool stdout_flushed() {
    // Cleared so that an old error is not reported. If the stream failed in an earlier write and
    // this flush succeeds, errno may stay 0, and EIO is named instead.
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return true;
    std::fprintf(stderr, "quorvex-board: cannot write to standard output: %s\n",
                 std::strerror(errno != 0 ? errno : EIO));
    return false;
}

std::string default_db_path() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is passed over, since the database would then depend on the
    // directory the service was started in.
    if (xdg && *xdg == '/') return std::string(xdg) + "/quorvex-board/board.db";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/quorvex-board/board.db";
    return {};
}

// The defaults and limits in this text are typed by hand; change them together with Options and
// take_value.
std::string usage_text() {
    return "Usage: quorvex-board [OPTION]...\n"
           "The score-board service of Quorvex: keeps each player's best score on the boards\n"
           "of Rush, Endless and Pacifism and answers the game's posts and requests at\n"
           "/handle_score.php.\n"
           "\n"
           "  --bind ADDR      address to listen on (default 127.0.0.1: this machine only;\n"
           "                   0.0.0.0 for the local network)\n"
           "  --port N         port to listen on (default 8787; 0 picks a free one)\n"
           "  --db PATH        the boards' database (default\n"
           "                   $XDG_DATA_HOME/quorvex-board/board.db); a postgresql://\n"
           "                   address keeps them in PostgreSQL\n"
           "  --rate R         requests per second one address may keep up (default 2)\n"
           "  --burst B        requests one address may send at once (default 30)\n"
           "  --per-address N  connections one address may hold open at once (default 32)\n"
           "  --verifiers N    threads that play posted runs back (default: the cores\n"
           "                   less one, at least 1)\n"
           "  --open-boards    also keep a post that carries no run, as posted and marked\n"
           "                   unverified (for old games); a post with a run is still\n"
           "                   played back\n"
           "  --print-config   print the board.ini lines for the game and exit\n"
           "  --help           show this help and exit\n"
           "  --version        show the version and exit\n"
           "\n"
           "QUORVEX_BOARD_BIND, _PORT, _DB, _RATE, _BURST, _PER_ADDRESS and _VERIFIERS in the\n"
           "environment stand for their options; an option given wins. The packaged\n"
           "service has them from /etc/quorvex-board/quorvex-board.conf.\n"
           "\n"
           "On its first start it makes the three boards and prints the lines to put in the\n"
           "game's ~/.config/quorvex/board.ini. The tags in them let anyone post: share them\n"
           "only with your players.\n"
           "\n"
           "Boards are verified: a post must carry its run's replay (packed) and the game's\n"
           "rules version, and is kept, marked verified, only when the run plays back to a\n"
           "finished run of exactly its score. A post gets its verdict when that comes within\n"
           "2 seconds (200, or 422 with the reason), else 202: queued, its entry appears once\n"
           "verified. Limits: a body over 8 MiB gets 413; an address with 4 runs waiting\n"
           "gets 429; a run that takes longer than a second and 500 us a frame of processor\n"
           "time to play is refused.\n";
}

int verifier_threads(const Options& o, unsigned cores) {
    if (o.verifiers > 0) return o.verifiers;
    // Comparing before subtracting matters because hardware_concurrency may return 0 when the
    // count is unknown, and 0 - 1 would wrap. So 0, 1 and 2 cores give 1 thread, and 8 give 7.
    return cores > 2 ? static_cast<int>(cores) - 1 : 1;
}

}  // namespace quorvex::board
