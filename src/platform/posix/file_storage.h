#pragma once
// Files in one directory: the player's save directory in the game, a temporary one in tests.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/storage.h"

namespace quorvex {

// A text file anywhere, read a line at a time as TextReader reads; null when it cannot be
// opened (absent, a directory, not readable).
std::unique_ptr<TextReader> open_line_reader(const std::string& path);

class FileStorage final : public Storage {
public:
    explicit FileStorage(std::string directory);
    ~FileStorage() override;
    FileStorage(const FileStorage&) = delete;
    FileStorage& operator=(const FileStorage&) = delete;

    std::unique_ptr<IniDocument> open_ini(std::string_view name) override;
    [[nodiscard]] bool exists(std::string_view name) const override;
    std::unique_ptr<TextReader> open_read(std::string_view name) override;
    std::unique_ptr<TextWriter> open_write(std::string_view name) override;
    bool copy(std::string_view from, std::string_view to) override;
    [[nodiscard]] std::string directory() const override { return dir_; }
    // Writes every staged document with `replace_file`. One that fails stays staged and is
    // tried again at the next flush; nothing the game wrote is dropped.
    bool flush() override;

    // What an INI document holds now: staged and not yet flushed, or else on disk.
    [[nodiscard]] std::optional<std::string> current(std::string_view name) const;
    void stage(std::string_view name, std::string content);

    // Writes `content` to `name` so that at every moment the file holds either its old or
    // its new content: a temporary file in the same directory, flushed, synced, renamed.
    bool replace_file(std::string_view name, const std::string& content);
    // The same, with the content of the file at `source`, copied a block at a time.
    bool replace_file_from(std::string_view name, const std::string& source);

    // Tests break the replace at a chosen point to show nothing is lost.
    enum class Fault { none, write, sync, rename };
    Fault fault = Fault::none;

private:
    bool replace_with(std::string_view name, const std::function<bool(int fd)>& fill);
    [[nodiscard]] std::string path(std::string_view name) const;
    std::string dir_;
    // Closed documents waiting for the end of the frame. A chain blast that kills twenty
    // hazards writes the lifetime statistics twenty times in one frame: staging them makes
    // that one synced replace of the file instead of twenty.
    std::map<std::string, std::string, std::less<>> staged_;
};

}  // namespace quorvex
