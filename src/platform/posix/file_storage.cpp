#include "platform/posix/file_storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Plain UTF-8 in, plain UTF-8 out: the save file needs no wide characters.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

namespace quorvex {

namespace fs = std::filesystem;

namespace {

std::string error_text(int e) { return std::strerror(e); }

// Reads a whole file without ever blocking: a FIFO or a device put where a save belongs
// would otherwise hang the start or read for ever. Only a regular file of a sane size is read.
FileRead read_file(const std::string& path, std::size_t max_size) {
    FileRead r;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return r;
        r.outcome = FileRead::Outcome::unreadable;
        r.why = error_text(errno);
        return r;
    }
    r.outcome = FileRead::Outcome::unreadable;
    if (!S_ISREG(st.st_mode)) {
        r.why = "not a regular file";
        return r;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) r.outcome = FileRead::Outcome::missing;
        r.why = error_text(errno);
        return r;
    }
    // What was opened is what counts: the name may have been swapped since the stat.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        r.why = "not a regular file";
        ::close(fd);
        return r;
    }
    if (static_cast<std::uint64_t>(st.st_size) > max_size) {
        r.why = "too large";
        ::close(fd);
        return r;
    }
    std::string content;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.why = error_text(errno);
            ::close(fd);
            return r;
        }
        if (n == 0) break;
        content.append(buf, static_cast<std::size_t>(n));
        if (content.size() > max_size) {
            r.why = "too large";
            ::close(fd);
            return r;
        }
    }
    ::close(fd);
    r.outcome = FileRead::Outcome::read;
    r.content = std::move(content);
    r.why.clear();
    return r;
}

// Whole numbers stay whole; others keep every bit so they read back as written.
std::string number_text(double v) {
    char buf[64];
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", v + 0.0);
    } else {
        std::snprintf(buf, sizeof buf, "%.17g", v);
    }
    return buf;
}

std::optional<double> parse_number(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The number a line of a text file starts with, written in the shortest form that reads
// back exactly (std::to_chars); a line that starts otherwise reads 0. Infinities and NaN
// come through as they are, for the reader to refuse.
double line_number(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
    if (ec != std::errc()) return 0;
    return v;
}

// A parsed document, in plain UTF-8.
std::unique_ptr<CSimpleIniA> empty_document() {
    auto doc = std::make_unique<CSimpleIniA>();
    doc->SetUnicode(true);
    return doc;
}

}  // namespace

struct FileStorage::Held {
    // The text of the file: as read, as staged, or as last made from `doc`; stale while
    // `doc` holds changes not yet made into text.
    std::string text;
    bool text_stale = false;
    // Parsed by the first opening that reads it; null until then, and while `text` is not
    // a save file.
    std::unique_ptr<CSimpleIniA> doc;
    // The file had nothing but blanks, or was not there: an empty save, not a bad one.
    bool blank = true;
    // The file is there, or is to be at the next flush.
    bool present = false;
    // Values changed in `doc` since it was parsed. The document keeps every value it ever
    // held until it is parsed anew, so it is, from time to time, from its own text.
    int changes = 0;
    static constexpr int changes_kept = 256;
};

namespace {

// One opening of a held document. Its writes are kept apart and read back by it, and only
// its close puts them in the document: an opening that is never closed changes nothing.
class FileIni final : public IniDocument {
public:
    FileIni(FileStorage& storage, std::string name) : storage_(storage), name_(std::move(name)) {
        std::string why;
        held_ = storage_.held(name_, why);
        if (!held_) {
            mark_bad(why);
            return;
        }
        if (!held_->doc) {
            auto doc = empty_document();
            const SI_Error rc = doc->LoadData(held_->text.data(), held_->text.size());
            if (rc < 0 || held_->text.find('\0') != std::string::npos) {
                mark_bad("not a save file");
                return;
            }
            held_->doc = std::move(doc);
        }
        doc_ = held_->doc.get();
    }

    [[nodiscard]] double read_number(std::string_view section, std::string_view key,
                                     double fallback) const override {
        const char* v = value(section, key);
        if (!v) return fallback;
        return parse_number(v).value_or(fallback);
    }
    [[nodiscard]] std::string read_text(std::string_view section, std::string_view key,
                                        std::string_view fallback) const override {
        const char* v = value(section, key);
        if (!v) return std::string(fallback);
        std::string s = v;
        if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
        return s;
    }
    void write_number(std::string_view section, std::string_view key, double value) override {
        check_section(section);
        keep(section, key, number_text(value));
    }
    void write_text(std::string_view section, std::string_view key, std::string_view value) override {
        check_section(section);
        // One line per key: a line break in a name would split the file, a NUL end it.
        std::string clean;
        for (const char c : value)
            if (c != '\n' && c != '\r' && c != '\0') clean.push_back(c);
        // The file trims the spaces around a value and a read takes off one pair of quotes:
        // a text that would lose either is stored quoted, so it reads back as written.
        const auto edge = [](char c) { return c == ' ' || c == '\t' || c == '"'; };
        if (!clean.empty() && (edge(clean.front()) || edge(clean.back()))) clean = '"' + clean + '"';
        keep(section, key, std::move(clean));
    }
    bool close() override {
        if (writes_.empty()) return true;
        if (bad_) {
            // Keep what we could not read, for the player or for us, before writing anew;
            // what cannot be kept is not written over either.
            if (storage_.set_aside(name_).empty()) return false;
            bad_ = false;
            std::string why;
            held_ = storage_.held(name_, why);  // the file is gone now: an empty save
            if (!held_) return false;
            held_->doc = std::move(own_);
            held_->blank = false;
            doc_ = held_->doc.get();
            apply();
            storage_.stage_held(name_);
            return true;
        }
        // The options screen closes the file every frame with the values it already holds:
        // the same values are not written again.
        if (apply()) storage_.stage_held(name_);
        return true;
    }

private:
    struct Write {
        std::string section, key, value;
    };

    // The writes into the document, in their order; whether any of them changed it.
    bool apply() {
        bool changed = false;
        for (const Write& w : writes_) {
            const char* now = doc_->GetValue(w.section.c_str(), w.key.c_str(), nullptr);
            if (now && w.value == now) continue;
            doc_->SetValue(w.section.c_str(), w.key.c_str(), w.value.c_str());
            ++held_->changes;
            changed = true;
        }
        writes_.clear();
        return changed;
    }
    void keep(std::string_view section, std::string_view key, std::string value) {
        for (Write& w : writes_)
            if (w.section == section && w.key == key) {
                w.value = std::move(value);
                return;
            }
        writes_.push_back({std::string(section), std::string(key), std::move(value)});
    }
    void mark_bad(const std::string& why) const {
        bad_ = true;
        own_ = empty_document();
        doc_ = own_.get();
        storage_.notice_unreadable(name_, why);
    }
    // Every opening names its section; a file with text but without it is not ours.
    void check_section(std::string_view section) const {
        if (section_checked_ || bad_) return;
        section_checked_ = true;
        if (!held_->blank && doc_->GetSection(std::string(section).c_str()) == nullptr)
            mark_bad("no [" + std::string(section) + "] section");
    }
    [[nodiscard]] const char* value(std::string_view section, std::string_view key) const {
        check_section(section);
        for (const Write& w : writes_)
            if (w.section == section && w.key == key) return w.value.c_str();
        return doc_->GetValue(std::string(section).c_str(), std::string(key).c_str(), nullptr);
    }

    FileStorage& storage_;
    std::string name_;
    FileStorage::Held* held_ = nullptr;
    // What the reads look at: the held document, or, when the file is bad, one of our own
    // that starts empty. The reads of a const opening may still find, at their first look,
    // that the file is bad.
    mutable CSimpleIniA* doc_ = nullptr;
    mutable std::unique_ptr<CSimpleIniA> own_;
    mutable bool bad_ = false;
    mutable bool section_checked_ = false;
    std::vector<Write> writes_;
};


// A descriptor on `path` only if it is a regular file, or -1. The open itself never
// blocks, so a pipe in the file's place can neither hang the game nor be read or written;
// what was opened is what is checked, whatever the name pointed at a moment before.
int open_regular_fd(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The same, as a stream.
std::FILE* open_regular_stream(const std::string& path, int flags, const char* mode) {
    const int fd = open_regular_fd(path, flags);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, mode);
    if (!stream) ::close(fd);
    return stream;
}

// Reads a line at a time without keeping it: only the first characters can hold the number,
// so a file of any size, or a line of any length, costs a few bytes of memory. It opens
// without blocking and reads only a regular file: a pipe in place of a replay would
// otherwise hang the game.
class FileReader final : public TextReader {
public:
    explicit FileReader(const std::string& path) {
        in_ = open_regular_stream(path, O_RDONLY, "rb");
    }
    ~FileReader() override {
        if (in_) std::fclose(in_);
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    [[nodiscard]] bool good() const { return in_ != nullptr; }
    double read_number_line() override {
        if (end_) return 0;
        char head[64];
        std::size_t kept = 0;
        bool any = false;
        for (int c = std::getc(in_);; c = std::getc(in_)) {
            if (c == EOF) {
                end_ = true;
                if (!any) return 0;
                break;
            }
            any = true;
            if (c == '\n') break;
            if (kept < sizeof head) head[kept++] = static_cast<char>(c);
        }
        return line_number(std::string_view(head, kept));
    }
    [[nodiscard]] bool at_end() const override { return end_; }

private:
    std::FILE* in_ = nullptr;
    bool end_ = false;
};

// The opening of a recording's file, made beside the frames: emptying a file that held a
// long run frees its blocks on the disk, a millisecond or more of the frame that starts
// the next run. Whoever needs the file first opens it: the writer thread, soon after the
// run starts, or the recording, when it must write and the thread has not begun.
class PendingOpen {
public:
    explicit PendingOpen(std::string path) : path_(std::move(path)) {}
    ~PendingOpen() {
        if (stream_) std::fclose(stream_);
    }
    PendingOpen(const PendingOpen&) = delete;
    PendingOpen& operator=(const PendingOpen&) = delete;

    // Opens the file, unless it is open or being opened already.
    void open() {
        {
            const std::lock_guard lock(mutex_);
            if (state_ != State::waiting) return;
            state_ = State::opening;
        }
        std::FILE* stream = open_regular_stream(path_, O_WRONLY | O_CREAT | O_TRUNC, "wb");
        {
            const std::lock_guard lock(mutex_);
            stream_ = stream;
            state_ = State::open;
        }
        opened_.store(true, std::memory_order_release);
        done_.notify_all();
    }
    // Whether the opening is over, without waiting for it.
    [[nodiscard]] bool opened() const { return opened_.load(std::memory_order_acquire); }
    // The stream, opened here if nobody has begun to, or waited for; null when the file
    // cannot be opened. It belongs to the caller from then on.
    std::FILE* take() {
        open();
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return state_ == State::open; });
        return std::exchange(stream_, nullptr);
    }

private:
    enum class State { waiting, opening, open };
    const std::string path_;
    std::mutex mutex_;
    std::condition_variable done_;
    State state_ = State::waiting;
    std::FILE* stream_ = nullptr;
    std::atomic<bool> opened_{false};
};

// Streams to the file as the numbers come, through the C library's buffer: a recording
// never piles up in memory. The buffer goes to the file whenever it fills (a few seconds
// of play) and at the close, so a crash loses at most the last few seconds of a run.
class FileWriter final : public TextWriter {
public:
    // Opened without blocking and only as a regular file: a pipe in its place, with nobody
    // reading, would hang the game.
    explicit FileWriter(const std::string& path) {
        out_ = open_regular_stream(path, O_WRONLY | O_CREAT | O_TRUNC, "wb");
    }
    // Opened by `pending`; what comes before the file is open is kept until it is.
    explicit FileWriter(std::shared_ptr<PendingOpen> pending) : pending_(std::move(pending)) {}
    ~FileWriter() override { close(); }
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    [[nodiscard]] bool good() const { return out_ != nullptr || pending_ != nullptr; }
    void write_number_line(double value) override {
        char buf[40];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, value);
        if (ec != std::errc()) return;
        *end = '\n';
        const auto size = static_cast<std::size_t>(end + 1 - buf);
        if (pending_ && !pending_->opened() && early_.size() < early_kept) {
            early_.append(buf, size);
            return;
        }
        settle();
        if (out_) std::fwrite(buf, 1, size, out_);
    }
    bool close() override {
        settle();
        if (!out_) return true;
        const bool ok = std::fclose(out_) == 0;
        out_ = nullptr;
        return ok;
    }

private:
    // The first seconds of a run at most wait for the opening; then the frame waits for it.
    static constexpr std::size_t early_kept = std::size_t{1} << 20;
    // Takes the opened file and puts in it what came before.
    void settle() {
        if (!pending_) return;
        out_ = pending_->take();
        pending_.reset();
        if (out_ && !early_.empty()) std::fwrite(early_.data(), 1, early_.size(), out_);
        early_ = std::string();
    }

    std::FILE* out_ = nullptr;
    std::shared_ptr<PendingOpen> pending_;
    std::string early_;
};

}  // namespace

FileStorage::~FileStorage() {
    drain();
    writer_.reset();
    for (const std::string& name : failing_)
        std::fprintf(notices, "quorvex: %s could not be written; what changed in it since the first failure is lost\n",
                     name.c_str());
}

FileStorage::Held* FileStorage::held(std::string_view name, std::string& why) {
    if (const auto it = held_.find(name); it != held_.end()) return it->second.get();
    FileRead r = read_file(path(name), max_file_size);
    // A file that cannot be read is looked at again at each opening, as the player may
    // mend it; the game goes on with the defaults meanwhile.
    if (r.outcome == FileRead::Outcome::unreadable) {
        why = r.why;
        return nullptr;
    }
    auto h = std::make_unique<Held>();
    h->blank = r.content.find_first_not_of(" \t\r\n") == std::string::npos;
    h->present = r.outcome == FileRead::Outcome::read;
    h->text = std::move(r.content);
    return held_.emplace(std::string(name), std::move(h)).first->second.get();
}

void FileStorage::stage(std::string_view name, std::string content) {
    auto h = std::make_unique<Held>();
    h->blank = content.find_first_not_of(" \t\r\n") == std::string::npos;
    h->present = true;
    h->text = std::move(content);
    held_.insert_or_assign(std::string(name), std::move(h));
    staged_.emplace(name);
}

void FileStorage::stage_held(std::string_view name) {
    Held& h = *held_.find(name)->second;
    h.text_stale = true;
    h.present = true;
    staged_.emplace(name);
}

const std::string& FileStorage::text_of(std::string_view name) {
    Held& h = *held_.find(name)->second;
    if (h.text_stale) {
        h.text.clear();
        h.doc->Save(h.text);
        h.text_stale = false;
    }
    return h.text;
}

const std::string& FileStorage::text_to_write(std::string_view name) {
    Held& h = *held_.find(name)->second;
    const std::string& text = text_of(name);
    // No opening is open at a flush: the document can be parsed anew from its text.
    if (h.changes > Held::changes_kept) {
        auto fresh = empty_document();
        if (fresh->LoadData(text.data(), text.size()) >= 0) h.doc = std::move(fresh);
        h.changes = 0;
    }
    return text;
}

bool FileStorage::flush() {
    if (!writer_) {
        bool ok = true;
        for (auto it = staged_.begin(); it != staged_.end();) {
            if (replace_file(*it, text_to_write(*it))) {
                it = staged_.erase(it);
            } else {
                ok = false;
                ++it;
            }
        }
        return ok;
    }
    take_outcomes();
    for (const std::string& name : staged_)
        hand(name, [this, name, text = text_to_write(name)](std::string& why) { return put(name, text, why); });
    staged_.clear();
    return failing_.empty();
}

void FileStorage::write_in_background() {
    if (writer_) return;
    writer_ = std::make_unique<SaveWriter>();
}

void FileStorage::drain() {
    flush();
    if (!writer_) return;
    writer_->drain();
    take_outcomes();
}

void FileStorage::hand(const std::string& name, SaveWriter::Write write) {
    handed_.insert_or_assign(name, ++tickets_);
    writer_->hand(name, std::move(write), tickets_);
}

void FileStorage::take_outcomes() {
    for (const SaveWriter::Outcome& o : writer_->take_outcomes()) {
        const bool newest = handed_.at(o.name) == o.ticket;
        if (newest) copies_.erase(o.name);
        if (!o.ok && o.why.empty()) continue;  // a copy without a source to read: as before
        note_result(o.name, o.ok, o.why);
        // A document is tried again with what it holds now; a copy, as when made at once, is not.
        if (!o.ok && newest && held_.count(o.name)) staged_.insert(o.name);
    }
}

void FileStorage::settle(std::string_view name) const {
    if (!writer_) return;
    for (const auto& [to, from] : copies_)
        if (to == name || from == name) writer_->wait_for(to);
}

FileStorage::FileStorage(std::string directory) : dir_(std::move(directory)) {
    std::error_code ec;
    fs::create_directories(dir_, ec);
}

std::string FileStorage::path(std::string_view name) const { return (fs::path(dir_) / name).string(); }

std::unique_ptr<IniDocument> FileStorage::open_ini(std::string_view name) {
    return std::make_unique<FileIni>(*this, std::string(name));
}

bool FileStorage::exists(std::string_view name) const {
    settle(name);
    if (const auto it = held_.find(name); it != held_.end()) return it->second->present;
    std::error_code ec;
    return fs::is_regular_file(path(name), ec);
}

std::unique_ptr<TextReader> FileStorage::open_read(std::string_view name) {
    settle(name);
    return open_line_reader(path(name));
}

std::unique_ptr<TextWriter> FileStorage::open_write(std::string_view name) {
    // A copy of the file that is still under way reads it to the end first.
    settle(name);
    if (writer_) {
        // Only a regular file is written, or a new one made: a pipe or a directory in its
        // place gives no writer, as at once.
        const std::string p = path(name);
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return nullptr;
        auto pending = std::make_shared<PendingOpen>(p);
        // Handed under the file's name, so that a look at the file waits for it. Should a
        // newer writing of the file take its place in the queue, the recording opens the
        // file itself when it first needs it. It never fails: there is nothing to try again.
        hand(std::string(name), [pending](std::string&) {
            pending->open();
            return true;
        });
        return std::make_unique<FileWriter>(std::move(pending));
    }
    auto w = std::make_unique<FileWriter>(path(name));
    if (!w->good()) return nullptr;
    return w;
}

std::unique_ptr<TextReader> open_line_reader(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return nullptr;
    auto r = std::make_unique<FileReader>(path);
    if (!r->good()) return nullptr;
    return r;
}

bool FileStorage::copy(std::string_view from, std::string_view to) {
    settle(from);
    const auto it = held_.find(from);
    const bool held = it != held_.end() && it->second->present;
    if (!writer_) return held ? replace_file(to, text_of(from)) : replace_file_from(to, path(from));
    const std::string target(to);
    if (held) {
        hand(target, [this, target, text = text_of(from)](std::string& why) { return put(target, text, why); });
    } else {
        hand(target, [this, target, source = path(from)](std::string& why) { return put_from(target, source, why); });
        copies_.insert_or_assign(target, std::string(from));
    }
    return true;
}

void FileStorage::notice_unreadable(std::string_view name, const std::string& why) {
    if (!noticed_unreadable_.insert(std::string(name)).second) return;
    std::fprintf(notices, "quorvex: cannot read %.*s (%s); playing with the defaults, and the file is set aside at the next save\n",
                 static_cast<int>(name.size()), name.data(), why.c_str());
}

std::string FileStorage::set_aside(std::string_view name) {
    const std::string from = path(name);
    for (int i = 0; i < 1000; ++i) {
        const std::string to = from + (i == 0 ? std::string(".bad") : ".bad." + std::to_string(i));
        // Never over an earlier bad file, nor into a directory that happens to bear the name.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
            noticed_unreadable_.erase(std::string(name));
            return to;
        }
        if (errno == EEXIST) continue;
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system without the no-replace rename: look first.
            struct stat st {};
            if (::lstat(to.c_str(), &st) == 0) continue;
            if (std::rename(from.c_str(), to.c_str()) == 0) {
                noticed_unreadable_.erase(std::string(name));
                return to;
            }
        }
        if (errno == ENOENT) return to;  // already gone: nothing left to keep
        break;
    }
    note_result(name, false, "the unreadable file cannot be set aside: " + error_text(errno));
    return {};
}

void FileStorage::note_result(std::string_view name, bool ok, const std::string& why) {
    const auto it = failing_.find(name);
    if (ok) {
        if (it == failing_.end()) return;
        failing_.erase(it);
        std::fprintf(notices, "quorvex: %.*s is saved again\n", static_cast<int>(name.size()), name.data());
        return;
    }
    if (it != failing_.end()) return;
    failing_.insert(std::string(name));
    std::fprintf(notices, "quorvex: cannot write %.*s (%s); playing on, and trying again\n",
                 static_cast<int>(name.size()), name.data(), why.c_str());
}

bool FileStorage::replace_file(std::string_view name, const std::string& content) {
    std::string why;
    const bool ok = put(name, content, why);
    note_result(name, ok, why);
    return ok;
}

bool FileStorage::put(std::string_view name, const std::string& content, std::string& why) const {
    return try_replace(path(name), [&](int fd, std::string& failed) {
        std::size_t done = 0;
        while (done < content.size()) {
            if (const int e = injected(Step::write)) {
                // Half the file reaches the disk, then the write fails.
                (void)!::write(fd, content.data(), content.size() / 2);
                failed = "write: " + error_text(e);
                return false;
            }
            const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failed = "write: " + error_text(n < 0 ? errno : EIO);
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }, why);
}

// A replay can be long: it is copied a block at a time, never read in whole.
bool FileStorage::replace_file_from(std::string_view name, const std::string& source) {
    std::string why;
    const bool ok = put_from(name, source, why);
    // A source that cannot be read leaves the copy unchanged, with nothing to tell.
    if (ok || !why.empty()) note_result(name, ok, why);
    return ok;
}

// Only a regular file is read, opened without blocking: a pipe in its place would hang the game.
bool FileStorage::put_from(std::string_view name, const std::string& source, std::string& why) const {
    const int in = open_regular_fd(source, O_RDONLY);
    if (in < 0) return false;
    const bool ok = try_replace(path(name), [&](int fd, std::string& failed) {
        char block[1 << 16];
        for (;;) {
            const ssize_t got = ::read(in, block, sizeof block);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                failed = "read: " + error_text(errno);
                return false;
            }
            if (got == 0) return true;
            if (const int e = injected(Step::write)) {
                (void)!::write(fd, block, static_cast<std::size_t>(got) / 2);
                failed = "write: " + error_text(e);
                return false;
            }
            for (ssize_t done = 0; done < got;) {
                const ssize_t n = ::write(fd, block + done, static_cast<std::size_t>(got - done));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) {
                    failed = "write: " + error_text(n < 0 ? errno : EIO);
                    return false;
                }
                done += n;
            }
        }
    }, why);
    ::close(in);
    return ok;
}

namespace {

// Where a write of `path` lands: through symlinks to the file they name, so a save that the
// player linked elsewhere stays a link and its target is what changes.
std::string write_target(const std::string& path) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(p, ec)) return p;
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) return p;
        p = to.is_absolute() ? to.string() : (fs::path(p).parent_path() / to).string();
    }
    return p;
}

}  // namespace

bool FileStorage::try_replace(const std::string& final_path, const std::function<bool(int fd, std::string& why)>& fill,
                              std::string& why) const {
    const std::string target = write_target(final_path);
    const std::string parent = fs::path(target).parent_path().string();
    const std::string temp = target + ".tmp";
    auto fail = [&](const char* step, int e) {
        why = std::string(step) + ": " + error_text(e);
        return false;
    };

    struct stat st {};
    const bool had_file = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // A save the player made read-only stays as it is.
    if (had_file && (st.st_mode & S_IWUSR) == 0) return fail("open", EACCES);

    auto open_temp = [&]() -> int {
        if (const int e = injected(Step::open)) {
            errno = e;
            return -1;
        }
        return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    };
    int fd = open_temp();
    if (fd < 0 && errno == ENOENT) {
        // The save directory was removed while the game ran: make it again.
        std::error_code ec;
        fs::create_directories(parent, ec);
        fd = open_temp();
    }
    if (fd < 0) return fail("open", errno);
    if (had_file) {
        // As far as the game may: a file another user owned keeps the game's user.
        [[maybe_unused]] const int owner_kept = ::fchown(fd, st.st_uid, st.st_gid);
        (void)::fchmod(fd, st.st_mode & 07777);
    }

    auto abandon = [&](const char* step, int e) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return fail(step, e);
    };
    if (!fill(fd, why)) {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    if (const int e = injected(Step::fsync)) return abandon("fsync", e);
    if (::fsync(fd) != 0) return abandon("fsync", errno);
    const int closed = ::close(fd);
    fd = -1;
    if (const int e = injected(Step::close)) return abandon("close", e);
    if (closed != 0) return abandon("close", errno);
    if (const int e = injected(Step::rename)) return abandon("rename", e);
    if (std::rename(temp.c_str(), target.c_str()) != 0) return abandon("rename", errno);

    // Make the rename itself durable. The file already holds the new text; a failure here
    // only means it may not survive a power cut, so the write is tried again later.
    const int dfd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return true;
    int e = injected(Step::dir_fsync);
    if (e == 0 && ::fsync(dfd) != 0) e = errno;
    ::close(dfd);
    // Some file systems cannot sync a directory at all; that is no failure of ours.
    if (e != 0 && e != EINVAL && e != ENOTSUP) return fail("directory fsync", e);
    return true;
}

}  // namespace quorvex
