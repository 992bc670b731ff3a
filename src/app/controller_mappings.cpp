/*
 * Reads the player's mappings file from the save folder and returns its text, or an empty string
 * with a notice where the file is there but cannot be used.
 */
#include "app/controller_mappings.h"

#include <filesystem>

#include "platform/posix/regular_file.h"

namespace quorvex {

std::string controller_mappings(const std::string& save_dir, std::FILE* notices) {
    // An empty folder would make the path relative, and a file in the working directory would be
    // read.
    if (save_dir.empty()) return {};
    const std::string path = (std::filesystem::path(save_dir) / "gamecontrollerdb.txt").string();
    FileRead r = read_regular_file(path, max_controller_mappings);
    switch (r.outcome) {
        case FileRead::Outcome::read: return std::move(r.content);
        case FileRead::Outcome::unreadable:
            // Must match the reader's wording exactly, or an oversized file gets the general
            // notice.
            if (r.why == "too large")
                std::fprintf(notices, "quorvex: %s is larger than 4 MB; its controller mappings are not read\n",
                             path.c_str());
            else
                std::fprintf(notices, "quorvex: cannot read %s; its controller mappings are not used\n", path.c_str());
            break;
        case FileRead::Outcome::missing: break;
    }
    return {};
}

}  // namespace quorvex
