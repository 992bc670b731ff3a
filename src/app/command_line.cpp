#include "app/command_line.h"

#include <getopt.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include "shared/mode_table.h"

namespace quorvex {

namespace {

// What getopt_long hands back for each option: a long name's own number (never a letter,
// so that a long option and a short one are told apart in its complaints), or the letter.
enum : int { opt_help = 256, opt_version, opt_frame_stats, opt_no_interpolation, opt_present_rate, opt_replay, opt_mode };

constexpr option long_options[] = {
    {"help", no_argument, nullptr, opt_help},
    {"version", no_argument, nullptr, opt_version},
    {"frame-stats", no_argument, nullptr, opt_frame_stats},
    {"no-interpolation", no_argument, nullptr, opt_no_interpolation},
    {"present-rate", required_argument, nullptr, opt_present_rate},
    {"replay", required_argument, nullptr, opt_replay},
    {"mode", required_argument, nullptr, opt_mode},
    {nullptr, 0, nullptr, 0},
};

// The option getopt_long complained of: the word for a long one, "-x" for a letter (which
// may stand inside a word of several).
std::string offending(const std::vector<char*>& argv) {
    if (optopt == 0 || optopt >= opt_help) return argv[static_cast<std::size_t>(optind - 1)];
    return std::string("-") + static_cast<char>(optopt);
}

}  // namespace

ParsedCommandLine parse_command_line(std::span<const std::string_view> args) {
    ParsedCommandLine out;
    CommandLine& o = out.options;
    // getopt_long reorders the words it is given: it works on a copy of its own.
    std::vector<std::string> words{"quorvex"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    // Quiet (the messages are the game's own), from the start (a second parse in the same
    // process begins afresh), ':' for a value that is missing.
    opterr = 0;
    optind = 0;
    int c = 0;
    while (out.ok() && (c = getopt_long(argc, argv.data(), ":h", long_options, nullptr)) != -1) {
        switch (c) {
        case 'h':
        case opt_help: o.help = true; break;
        case opt_version: o.version = true; break;
        case opt_frame_stats: o.frame_stats = true; break;
        case opt_no_interpolation: o.no_interpolation = true; break;
        case opt_present_rate: {
            const std::string_view v = optarg;
            int rate = 0;
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), rate);
            if (ec != std::errc() || end != v.data() + v.size() || rate < 1 || rate > 1000)
                out.error = "--present-rate takes a whole number of frames a second, 1 to 1000";
            else
                o.present_rate = rate;
            break;
        }
        case opt_replay: o.replay = optarg; break;
        case opt_mode: o.mode = optarg; break;
        case ':': out.error = offending(argv) + " needs a value"; break;
        default: {
            // A known long name given a value it does not take, or no option of the game's.
            const std::string word = offending(argv);
            out.error = optopt >= opt_help ? word.substr(0, word.find('=')) + " takes no value"
                                           : "unknown option " + word;
        }
        }
    }
    if (out.ok() && optind < argc) out.error = "unexpected operand " + std::string(argv[static_cast<std::size_t>(optind)]);
    if (out.ok() && !o.help && !o.version) {
        if (o.replay && !o.mode) out.error = "--replay needs --mode endless|rush|pacifism";
        else if (o.mode && !o.replay) out.error = "--mode goes with --replay FILE";
        else if (o.mode && !mode_by_id(*o.mode))
            out.error = "unknown mode: " + *o.mode + " (endless, rush or pacifism)";
    }
    if (!out.ok()) out.error += " (see --help)";
    return out;
}

std::string usage_text() {
    return "Usage: quorvex [OPTION]...\n"
           "A neon arcade game: steer through the swarm, set off the bombs, chain the blasts.\n"
           "With no option the game opens its window.\n"
           "\n"
           "  --replay FILE --mode MODE  play the replay FILE without a window, as fast as the\n"
           "                             machine goes, and print the result as one line of\n"
           "                             JSON; MODE is endless, rush or pacifism\n"
           "  --frame-stats              on quitting, print how long the frames took to make,\n"
           "                             how many were late, the start-up time and the peak\n"
           "                             memory (also QUORVEX_FRAME_STATS=1)\n"
           "  --no-interpolation         draw each step once as it stands, not moved smoothly\n"
           "                             between steps (also QUORVEX_NO_INTERPOLATION=1)\n"
           "  --present-rate N           show N frames a second where the display gives no\n"
           "                             rate of its own (1 to 1000)\n"
           "  --help                     show this text and exit\n"
           "  --version                  show the version and exit\n"
           "\n"
           "Settings and records: $XDG_DATA_HOME/quorvex/ (~/.local/share/quorvex/).\n"
           "More in quorvex(6).\n";
}

std::string version_text() { return std::string("quorvex ") + QUORVEX_VERSION + "\n"; }

int flushed_or_failed(int code, std::FILE* out, std::FILE* err) {
    errno = 0;
    const bool failed = std::fflush(out) != 0 || std::ferror(out) != 0;
    if (!failed) return code;
    const int why = errno != 0 ? errno : EIO;
    std::fprintf(err, "quorvex: cannot write to standard output: %s\n", std::strerror(why));
    return 1;
}

ParsedCommandLine parse_command_line(int argc, const char* const* argv) {
    std::vector<std::string_view> args;
    // The views point into argv without copying; the result holds its own strings, so it may
    // outlive both.
    for (int k = 1; k < argc; ++k) args.emplace_back(argv[k]);
    return parse_command_line(std::span<const std::string_view>(args));
}

}  // namespace quorvex
