// quorvex_pilot: flies a long Endless run with the benchmarks' pilot and writes its replay
// to a chosen file, for timing `quorvex --replay FILE --mode endless` by hand.
//
//   quorvex_pilot --out FILE [--seed N] [--frames N]
//
// Prints the line that the replay runner has to print for FILE; a line on standard error
// says how long the run took to fly.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "pilot.h"

namespace {

template <class T>
bool whole(std::string_view text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

int usage(const char* why) {
    std::cerr << "quorvex_pilot: " << why << " (usage: quorvex_pilot --out FILE [--seed N] [--frames N])\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    unsigned seed = 1;
    std::int64_t frames = 108000;  // an hour at 30 frames a second
    for (int k = 1; k < argc; ++k) {
        const std::string_view arg = argv[k];
        const bool has_value = k + 1 < argc;
        if (arg == "--out" && has_value) {
            out = argv[++k];
        } else if (arg == "--seed" && has_value) {
            if (!whole(argv[++k], seed)) return usage("--seed takes a whole number");
        } else if (arg == "--frames" && has_value) {
            if (!whole(argv[++k], frames) || frames < 1) return usage("--frames takes a whole number above 0");
        } else {
            return usage("unknown option");
        }
    }
    if (out.empty()) return usage("--out is needed");

    std::error_code ec;
    const auto tmp = std::filesystem::temp_directory_path(ec);
    if (ec) {
        std::cerr << "quorvex_pilot: no temporary directory: " << ec.message() << '\n';
        return 1;
    }
    const auto dir = tmp / ("quorvex-pilot-" + std::to_string(std::random_device{}()));
    quorvex::PilotRun run;
    try {
        run = quorvex::record_endless_run(dir, seed, frames);
    } catch (const std::filesystem::filesystem_error& e) {
        std::cerr << "quorvex_pilot: " << e.what() << '\n';
        return 1;
    }
    std::filesystem::copy_file(run.file, out, std::filesystem::copy_options::overwrite_existing, ec);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    if (ec) {
        std::cerr << "quorvex_pilot: cannot write " << out << ": " << ec.message() << '\n';
        return 1;
    }
    std::cout << quorvex::to_json(run.expected) << '\n';
    std::cerr << "quorvex_pilot: " << run.records << " frames recorded in " << run.seconds << " s\n";
    return 0;
}
