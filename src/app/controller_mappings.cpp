#include "app/controller_mappings.h"

#include <filesystem>

#include "platform/posix/regular_file.h"

namespace quorvex {

std::string controller_mappings(const std::string& save_dir, std::FILE* notices) {
    if (save_dir.empty()) return {};
    const std::string path = (std::filesystem::path(save_dir) / "gamecontrollerdb.txt").string();
    BoundedRead r = read_regular_file(path, max_controller_mappings);
    switch (r.outcome) {
        case BoundedRead::Outcome::read: return std::move(r.content);
        case BoundedRead::Outcome::too_large:
            std::fprintf(notices, "quorvex: %s is larger than 4 MB; its controller mappings are not read\n",
                         path.c_str());
            break;
        case BoundedRead::Outcome::unreadable:
            std::fprintf(notices, "quorvex: cannot read %s; its controller mappings are not used\n", path.c_str());
            break;
        case BoundedRead::Outcome::missing: break;
    }
    return {};
}

}  // namespace quorvex
