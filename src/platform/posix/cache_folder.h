#pragma once
// The player's cache folder on a POSIX system: files mapped for reading, written under a
// unique name beside their own and renamed into place.
#include <string>

#include "platform/cache_files.h"

namespace quorvex {

// $XDG_CACHE_HOME/quorvex, or ~/.cache/quorvex; empty when neither can be told (only an
// absolute path counts: a relative one would depend on where the game was started).
[[nodiscard]] std::string cache_directory();

class CacheFolder final : public CacheFiles {
public:
    explicit CacheFolder(std::string directory) : dir_(std::move(directory)) {}

    [[nodiscard]] const std::string& directory() const override { return dir_; }
    [[nodiscard]] Kind kind_of(std::string_view name) const override;
    [[nodiscard]] std::unique_ptr<CachedBytes> open(std::string_view name, std::size_t at_most) const override;
    [[nodiscard]] std::unique_ptr<NewCacheFile> create(std::string_view name) override;
    bool remove(std::string_view name) override;
    [[nodiscard]] std::vector<Listed> list(std::string_view prefix) const override;

private:
    [[nodiscard]] std::string path_of(std::string_view name) const { return dir_ + "/" + std::string(name); }
    std::string dir_;
};

}  // namespace quorvex
