#include "app/command_line.h"

#include <charconv>
#include <vector>

#include "shared/mode_table.h"

namespace quorvex {

namespace {

// "--name VALUE" or "--name=VALUE": the value, or none with `error` set.
std::optional<std::string> value_of(std::string_view name, std::string_view arg,
                                    std::span<const std::string_view> args, std::size_t& k,
                                    std::string& error) {
    if (arg.size() > name.size() && arg[name.size()] == '=') return std::string(arg.substr(name.size() + 1));
    if (k + 1 >= args.size()) {
        error = std::string(name) + " needs a value";
        return std::nullopt;
    }
    return std::string(args[++k]);
}

bool names(std::string_view arg, std::string_view name) {
    return arg == name || (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=');
}

}  // namespace

ParsedCommandLine parse_command_line(std::span<const std::string_view> args) {
    ParsedCommandLine out;
    CommandLine& o = out.options;
    for (std::size_t k = 0; k < args.size() && out.ok(); ++k) {
        const std::string_view arg = args[k];
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--frame-stats") {
            o.frame_stats = true;
        } else if (arg == "--no-interpolation") {
            o.no_interpolation = true;
        } else if (names(arg, "--present-rate")) {
            if (const auto v = value_of("--present-rate", arg, args, k, out.error)) {
                int rate = 0;
                const auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), rate);
                if (ec != std::errc() || end != v->data() + v->size() || rate < 1 || rate > 1000)
                    out.error = "--present-rate takes a whole number of frames a second, 1 to 1000";
                else
                    o.present_rate = rate;
            }
        } else if (names(arg, "--replay")) {
            o.replay = value_of("--replay", arg, args, k, out.error);
        } else if (names(arg, "--mode")) {
            o.mode = value_of("--mode", arg, args, k, out.error);
        } else {
            out.error = "unknown option: " + std::string(arg);
        }
    }
    if (!out.ok() || o.help || o.version) return out;
    if (o.replay && !o.mode) out.error = "--replay needs --mode endless|rush|pacifism";
    else if (o.mode && !o.replay) out.error = "--mode goes with --replay FILE";
    else if (o.mode && !mode_by_id(*o.mode))
        out.error = "unknown mode: " + *o.mode + " (endless, rush or pacifism)";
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
           "  --no-interpolation         draw each step of the game once, as it stands, rather\n"
           "                             than pictures between steps at the display's rate\n"
           "                             (also QUORVEX_NO_INTERPOLATION=1)\n"
           "  --present-rate N           present N frames a second where the display gives no\n"
           "                             refresh rate (as under Xvfb)\n"
           "  --help                     show this text and exit\n"
           "  --version                  show the version and exit\n"
           "\n"
           "Settings and records: $XDG_DATA_HOME/quorvex/ (~/.local/share/quorvex/).\n"
           "More in quorvex(6).\n";
}

std::string version_text() { return std::string("quorvex ") + QUORVEX_VERSION + "\n"; }

ParsedCommandLine parse_command_line(int argc, const char* const* argv) {
    std::vector<std::string_view> args;
    for (int k = 1; k < argc; ++k) args.emplace_back(argv[k]);
    return parse_command_line(std::span<const std::string_view>(args));
}

}  // namespace quorvex
