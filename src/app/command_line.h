#pragma once
// The command line of `quorvex`. With no options the game opens its window; the options
// below run it in other ways. The words are read by glibc's getopt_long, so they follow
// the usual rules: "--name VALUE" or "--name=VALUE", a long name may be shortened while it
// stays unique, and "--" ends the options. Adding an option is a field here, an entry in
// the option table and a branch in `parse_command_line`.
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvex {

struct CommandLine {
    // --replay FILE --mode endless|rush|pacifism: play FILE headless through the game's
    // rules and print the result as one line of JSON.
    std::optional<std::string> replay;
    std::optional<std::string> mode;
    bool help = false;     // --help: the usage text, then exit
    bool version = false;  // --version: the version, then exit
    // --frame-stats: the game's own frame timing, printed when it ends (app/frame_stats.h).
    bool frame_stats = false;
    // --no-interpolation: each step drawn once, as it stands (app/presentation.h).
    bool no_interpolation = false;
    // --present-rate N: presented frames a second where the display gives no rate.
    std::optional<int> present_rate;
};

struct ParsedCommandLine {
    CommandLine options;
    // Empty when the line made sense; otherwise one line for stderr, ending in "(see --help)".
    std::string error;
    [[nodiscard]] bool ok() const { return error.empty(); }
};

// `args` without the program's name.
[[nodiscard]] ParsedCommandLine parse_command_line(std::span<const std::string_view> args);
[[nodiscard]] ParsedCommandLine parse_command_line(int argc, const char* const* argv);

// What --help prints.
[[nodiscard]] std::string usage_text();
// What --version prints: "quorvex" and the build's version.
[[nodiscard]] std::string version_text();

// Exit code for a command line that makes no sense.
inline constexpr int usage_error = 2;

// `code`, once everything written to `out` has reached it; otherwise (a full disk, a
// closed pipe) one line on `err` and 1, as no answer is worse than a wrong one.
[[nodiscard]] int flushed_or_failed(int code, std::FILE* out, std::FILE* err);

}  // namespace quorvex
