#pragma once
// Files in one directory: the player's save directory in the game, a temporary one in tests.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/storage.h"
#include "platform/posix/line_reader.h"
#include "platform/posix/regular_file.h"
#include "platform/posix/save_writer.h"

namespace quorvex {


class FileStorage final : public Storage {
public:
    // A real save is about a kilobyte; anything far larger is not one of ours. What the
    // game writes keeps within it too, so that every save it writes, it reads back.
    static constexpr std::size_t max_file_size = std::size_t{1} << 20;
    // A temporary file of a replace older than this, and held by no copy of the game, was
    // left by one that ended mid-save.
    static constexpr std::chrono::minutes stale_temp_age{10};

    // Makes the directory when it is not there. An empty name, or a directory that cannot
    // be made, leaves the game without saving: it plays on with what it writes kept in
    // memory, and a directory that cannot be made is told in one line.
    explicit FileStorage(std::string directory);
    // Puts everything the game wrote on the disk before it goes.
    ~FileStorage() override;
    FileStorage(const FileStorage&) = delete;
    FileStorage& operator=(const FileStorage&) = delete;

    std::unique_ptr<IniDocument> open_ini(std::string_view name, const IniLayout& layout) override;
    [[nodiscard]] bool exists(std::string_view name) const override;
    std::unique_ptr<TextReader> open_read(std::string_view name) override;
    std::unique_ptr<TextWriter> open_write(std::string_view name) override;
    // With a writer thread the copy is made there (true once it is handed over), and a
    // file it reads or makes waits for it before it is opened again.
    bool copy(std::string_view from, std::string_view to) override;
    [[nodiscard]] std::string directory() const override { return dir_; }
    // With a writer thread the file is read there, in its turn after everything handed
    // before, and a later writing or copy of the file waits for the read; without one it
    // is read at once.
    FileBytes read_after_writes(std::string_view name, std::size_t limit) override;
    // Whether anything reaches the disk at all (see the constructor).
    [[nodiscard]] bool saving() const { return saving_; }
    // Writes every staged document with `replace_file`, or hands it to the writer thread
    // when there is one. One that fails is tried again at the next flush; nothing the game
    // wrote is dropped while it runs. False when a file is known not to be written.
    bool flush() override;

    // From now on the documents are written by a thread of their own: a flush only hands
    // their texts over, and a frame never waits for the disk. Tests that look at the disk
    // right after a flush keep the default, where the flush itself writes.
    void write_in_background();
    // Hands over what is staged and waits until the writer thread has written or failed
    // it all, as the game must before it ends. Without a writer thread, a flush.
    void drain();

    // What an INI document holds now: what the game last wrote to it, on the disk or not
    // yet, read and parsed once. The game is the only writer of its own files, so the disk
    // is read only the first time (and again while the file there cannot be read).
    struct Held;
    // Its values as they stand at a flush, from which the writer thread makes the text.
    struct Values;
    // Null when the file on the disk cannot be read; `why` says why.
    Held* held(std::string_view name, std::string& why);
    // The document now holds `content` as it stands, to be written at the next flush.
    void stage(std::string_view name, std::string content);
    // The held document was changed, or put in place of one that could not be read: it is
    // written at the next flush.
    void stage_held(std::string_view name);
    // Moves a file the game cannot read out of the way, under a name no earlier bad file
    // holds (name.bad, name.bad.1, ...). Returns the name it got, empty when it could not.
    std::string set_aside(std::string_view name);
    // Says once per file on standard error that it could not be read.
    void notice_unreadable(std::string_view name, const std::string& why);

    // Writes `content` to `name` so that at every moment the file holds either its old or
    // its new content: a temporary file of a name of its own in the same directory (made
    // new, held by a lock while it is written), flushed, synced, renamed. Temporary files
    // of the same name that a copy of the game left when it ended mid-save are removed at
    // the first replace of a session, once they are older than `stale_temp_age` and no
    // copy of the game holds them. A symlinked file is written in its target's directory;
    // the file keeps its mode, and a file without its owner's write permission is left as
    // the player made it.
    bool replace_file(std::string_view name, const std::string& content);
    // The same, with the content of the file at `source`, copied a block at a time.
    bool replace_file_from(std::string_view name, const std::string& source);

    // The steps of a replace. Tests make one of them fail, with the error it would give,
    // to show that the file on disk is always the old or the new one and nothing is lost.
    enum class Step { open, write, fsync, close, rename, dir_fsync };
    // Returns the errno a step fails with, or 0 to let it run. With a writer thread it is
    // called on that thread: set it while nothing is being written.
    std::function<int(Step)> inject;
    // The time a leftover temporary file's age is told by; the system's clock when unset.
    // With a writer thread it is called on that thread: set it before the first save.
    std::function<std::chrono::system_clock::time_point()> clock;

    // Where the one-line notices about unreadable and unwritable files go.
    std::FILE* notices = stderr;

    // Files whose last write failed and that still wait to be written.
    [[nodiscard]] const std::set<std::string, std::less<>>& failing() const { return failing_; }

private:
    [[nodiscard]] std::string path(std::string_view name) const;
    [[nodiscard]] int injected(Step s) const { return inject ? inject(s) : 0; }
    bool try_replace(const std::string& final_path, const std::function<bool(int fd, std::string& why)>& fill,
                     std::string& why) const;
    // The replace of `name` by `content` alone, with nothing noted: safe on the writer thread.
    bool put(std::string_view name, const std::string& content, std::string& why) const;
    // The same with the text of a document's values, made here; a text the game could not
    // read back is not written.
    bool put_values(std::string_view name, const Values& values, std::string& why) const;
    // What `name` holds now, to be made into text (held documents only).
    Values values_of(std::string_view name);
    // A new temporary file beside `target`, locked; -1 with errno when none can be made.
    int make_temp(const std::string& target, std::string& temp) const;
    // Removes what a copy of the game that ended mid-save left beside `target`, once a session.
    void sweep_stale_temps(const std::string& target) const;
    // The same with the content of the file at `source`; false with no reason given when
    // the source cannot be read.
    bool put_from(std::string_view name, const std::string& source, std::string& why) const;
    void hand(const std::string& name, SaveWriter::Write write);
    // Waits, with a writer thread, for a copy under way that reads or makes file `name`.
    void settle(std::string_view name) const;
    void note_result(std::string_view name, bool ok, const std::string& why);
    // Notes what the writer thread did; a file whose newest text failed is staged again.
    void take_outcomes();

    std::string dir_;
    bool saving_ = true;
    // What each INI document the game opened holds now, as read or as last written.
    std::map<std::string, std::unique_ptr<Held>, std::less<>> held_;
    // Documents closed with a change and not yet written. A chain blast that kills twenty
    // hazards writes the lifetime statistics twenty times in one frame: staging them makes
    // that one synced replace of the file instead of twenty.
    std::set<std::string, std::less<>> staged_;
    std::set<std::string, std::less<>> failing_;
    std::set<std::string, std::less<>> noticed_unreadable_;
    // With a writer thread: the number of the text last handed for each file, so that the
    // failure of a text that a newer one already replaced is not tried again.
    std::map<std::string, std::uint64_t, std::less<>> handed_;
    std::uint64_t tickets_ = 0;
    // Copies handed to the writer thread and not yet made: target, source.
    std::map<std::string, std::string, std::less<>> copies_;
    // Reads handed to the writer thread and perhaps not yet made, by file.
    mutable std::multimap<std::string, FileBytes, std::less<>> reads_;
    // The files whose directory was swept of stale temporary files this session.
    mutable std::mutex swept_mutex_;
    mutable std::set<std::string, std::less<>> swept_;
    std::unique_ptr<SaveWriter> writer_;  // last: it writes through the members above
};

}  // namespace quorvex
