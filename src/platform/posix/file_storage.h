#pragma once
// Files in one directory: the player's save directory in the game, a temporary one in tests.
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/storage.h"

namespace quorvex {

// What reading a file in the save directory gave.
struct FileRead {
    enum class Outcome { missing, unreadable, read };
    Outcome outcome = Outcome::missing;
    std::string content;  // when read
    std::string why;      // when unreadable: a few words for the notice
};

// A text file anywhere, read a line at a time as TextReader reads; null when it cannot be
// opened (absent, a directory, not readable).
std::unique_ptr<TextReader> open_line_reader(const std::string& path);

class FileStorage final : public Storage {
public:
    // A real save is about a kilobyte; anything far larger is not one of ours.
    static constexpr std::size_t max_file_size = std::size_t{1} << 20;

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
    // tried again at the next flush; nothing the game wrote is dropped while it runs.
    bool flush() override;

    // What an INI document holds now: staged and not yet flushed, or else on disk.
    [[nodiscard]] FileRead current(std::string_view name) const;
    void stage(std::string_view name, std::string content);
    // Moves a file the game cannot read out of the way, under a name no earlier bad file
    // holds (name.bad, name.bad.1, ...). Returns the name it got, empty when it could not.
    std::string set_aside(std::string_view name);
    // Says once per file on standard error that it could not be read.
    void notice_unreadable(std::string_view name, const std::string& why);

    // Writes `content` to `name` so that at every moment the file holds either its old or
    // its new content: a temporary file in the same directory, flushed, synced, renamed.
    // A symlinked file is written in its target's directory; the file keeps its mode, and
    // a file without its owner's write permission is left as the player made it.
    bool replace_file(std::string_view name, const std::string& content);
    // The same, with the content of the file at `source`, copied a block at a time.
    bool replace_file_from(std::string_view name, const std::string& source);

    // The steps of a replace. Tests make one of them fail, with the error it would give,
    // to show that the file on disk is always the old or the new one and nothing is lost.
    enum class Step { open, write, fsync, close, rename, dir_fsync };
    // Returns the errno a step fails with, or 0 to let it run.
    std::function<int(Step)> inject;

    // Where the one-line notices about unreadable and unwritable files go.
    std::FILE* notices = stderr;

    // Files whose last write failed and that still wait to be written.
    [[nodiscard]] const std::set<std::string, std::less<>>& failing() const { return failing_; }

private:
    // A replace whose content `fill` writes to the temporary file, saying why when it fails.
    bool replace_with(std::string_view name, const std::function<bool(int fd, std::string& why)>& fill);
    [[nodiscard]] std::string path(std::string_view name) const;
    [[nodiscard]] int injected(Step s) const { return inject ? inject(s) : 0; }
    bool try_replace(const std::string& final_path, const std::function<bool(int fd, std::string& why)>& fill,
                     std::string& why);
    void note_result(std::string_view name, bool ok, const std::string& why);

    std::string dir_;
    // Closed documents waiting for the end of the frame. A chain blast that kills twenty
    // hazards writes the lifetime statistics twenty times in one frame: staging them makes
    // that one synced replace of the file instead of twenty.
    std::map<std::string, std::string, std::less<>> staged_;
    std::set<std::string, std::less<>> failing_;
    std::set<std::string, std::less<>> noticed_unreadable_;
};

}  // namespace quorvex
