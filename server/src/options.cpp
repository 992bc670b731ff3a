#include "options.h"

#include <charconv>
#include <cstdlib>

namespace quorvex::board {

namespace {
template <class T>
bool parse_number(const std::string& text, T min, T max, T& out) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
    if (value < min || value > max) return false;
    out = value;
    return true;
}
}  // namespace

ParsedOptions parse_options(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inline_value;
        if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inline_value = arg.substr(eq + 1);
            arg.resize(eq);
        }
        const auto value = [&]() -> std::optional<std::string> {
            if (inline_value) return inline_value;
            if (i + 1 < args.size()) return args[++i];
            return std::nullopt;
        };
        const auto flag = [&](bool& target) {
            if (inline_value) return false;
            target = true;
            return true;
        };
        const auto bad = [&](const std::string& why) {
            return ParsedOptions{std::nullopt, "quorvex-board: " + why + " (see --help)"};
        };

        if (arg == "--help" || arg == "-h") {
            if (!flag(o.help)) return bad("--help takes no value");
        } else if (arg == "--version") {
            if (!flag(o.version)) return bad("--version takes no value");
        } else if (arg == "--print-config") {
            if (!flag(o.print_config)) return bad("--print-config takes no value");
        } else if (arg == "--bind" || arg == "--db" || arg == "--port" || arg == "--rate" ||
                   arg == "--burst" || arg == "--per-address") {
            const auto v = value();
            if (!v || v->empty()) return bad(arg + " needs a value");
            if (arg == "--bind") {
                o.bind = *v;
            } else if (arg == "--db") {
                o.db = *v;
            } else if (arg == "--port") {
                if (!parse_number(*v, 0, 65535, o.port)) return bad("--port wants 0 to 65535");
            } else if (arg == "--rate") {
                if (!parse_number(*v, 0.001, 1e9, o.flood.rate))
                    return bad("--rate wants requests per second above 0");
            } else if (arg == "--per-address") {
                if (!parse_number(*v, 1u, 100000u, o.per_address))
                    return bad("--per-address wants a number of connections from 1");
            } else if (!parse_number(*v, 1.0, 1e9, o.flood.burst)) {
                return bad("--burst wants a number of requests from 1");
            }
        } else {
            return bad("unknown option '" + arg + "'");
        }
    }
    return {o, {}};
}

std::string default_db_path() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/quorvex-board/board.db";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/quorvex-board/board.db";
    return {};
}

std::string usage_text() {
    return "Usage: quorvex-board [OPTION]...\n"
           "The score-board service of Quorvex: keeps each player's best score on the boards\n"
           "of Rush, Endless and Pacifism and answers the game's posts and requests at\n"
           "/handle_score.php.\n"
           "\n"
           "  --bind ADDR      address to listen on (default 127.0.0.1: this machine only;\n"
           "                   0.0.0.0 for the local network)\n"
           "  --port N         port to listen on (default 8787; 0 picks a free one)\n"
           "  --db PATH        the boards' database (default $QUORVEX_BOARD_DB, else\n"
           "                   $XDG_DATA_HOME/quorvex-board/board.db); a postgresql://\n"
           "                   address keeps them in PostgreSQL\n"
           "  --rate R         requests per second one address may keep up (default 2)\n"
           "  --burst B        requests one address may send at once (default 30)\n"
           "  --per-address N  connections one address may hold open at once (default 32)\n"
           "  --print-config   print the board.ini lines for the game and exit\n"
           "  --help           show this help and exit\n"
           "  --version        show the version and exit\n"
           "\n"
           "On its first start it makes the three boards and prints the lines to put in the\n"
           "game's ~/.config/quorvex/board.ini. The tags in them let anyone post: share them\n"
           "only with your players.\n";
}

}  // namespace quorvex::board
