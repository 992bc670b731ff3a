#pragma once
// Files in one directory: the player's save directory in the game, a temporary one in tests.
#include <functional>
#include <string>

#include "platform/storage.h"

namespace quorvex {

class FileStorage final : public Storage {
public:
    explicit FileStorage(std::string directory);

    std::unique_ptr<IniDocument> open_ini(std::string_view name) override;
    [[nodiscard]] bool exists(std::string_view name) const override;
    std::unique_ptr<TextReader> open_read(std::string_view name) override;
    std::unique_ptr<TextWriter> open_write(std::string_view name) override;
    bool copy(std::string_view from, std::string_view to) override;
    [[nodiscard]] std::string directory() const override { return dir_; }

    // Writes `content` to `name` so that at every moment the file holds either its old or
    // its new content: a temporary file in the same directory, flushed, synced, renamed.
    bool replace_file(std::string_view name, const std::string& content);

    // Tests break the replace at a chosen point to show nothing is lost.
    enum class Fault { none, write, sync, rename };
    Fault fault = Fault::none;

private:
    [[nodiscard]] std::string path(std::string_view name) const;
    std::string dir_;
};

}  // namespace quorvex
