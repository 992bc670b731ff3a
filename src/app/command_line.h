#pragma once
// The command line of `quorvex`. With no options the game opens its window; the options
// below run it in other ways. Each option is one entry in `parse_command_line`, so adding one
// is a field here and a branch there.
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
    std::string error;  // empty when the line made sense; otherwise one line for stderr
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

}  // namespace quorvex
