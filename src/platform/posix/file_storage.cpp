#include "platform/posix/file_storage.h"

#include "platform/posix/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Plain UTF-8 in, plain UTF-8 out: the save file needs no wide characters.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <sys/file.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

namespace quorvex {

namespace fs = std::filesystem;

namespace {

std::string error_text(int e) { return std::strerror(e); }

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

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// One key of a document and its value as the file writes it.
struct IniEntry {
    std::string key, value;
};

// The text of a document: its section and its keys, one a line.
std::string compose(std::string_view section, const std::vector<IniEntry>& entries) {
    std::size_t size = section.size() + 3;
    for (const IniEntry& e : entries) size += e.key.size() + e.value.size() + 4;
    std::string text;
    text.reserve(size);
    text.append("[").append(section).append("]\n");
    for (const IniEntry& e : entries) text.append(e.key).append(" = ").append(e.value).append("\n");
    return text;
}

}  // namespace

struct FileStorage::Held {
    // The file as read, or as staged, until an opening parses it; empty after.
    std::string text;
    bool parsed = false;
    // The text is no save file: every opening reads the defaults, and a write sets it aside.
    bool unparseable = false;
    // Once parsed: the document's section, whether the file had it, and its values: the
    // keys of the layout the file held, in the file's order, then those the game added.
    std::string section;
    bool has_section = false;
    std::vector<IniEntry> entries;
    // The file had nothing but blanks, or was not there: an empty save, not a bad one.
    bool blank = true;
    // The file is there, or is to be at the next flush.
    bool present = false;
};

// What the writer thread makes a document's text of: a copy, taken at the flush, so that
// the frame pays for the copy only and the game goes on changing its own values meanwhile.
struct FileStorage::Values {
    bool parsed = false;
    std::string text;  // when not parsed: as staged
    std::string section;
    std::vector<IniEntry> entries;
    [[nodiscard]] std::string compose() const { return parsed ? quorvex::compose(section, entries) : text; }
};

namespace {

// Parses a held text into the values of the layout: the layout's section only, and in it
// only the keys the layout names (a key reads whatever its case in the file, as the INI
// reader reads it). False when the text is no INI file at all.
bool parse(FileStorage::Held& h, const IniLayout& layout) {
    if (h.text.find('\0') != std::string::npos) return false;
    CSimpleIniA doc;
    doc.SetUnicode(true);
    if (doc.LoadData(h.text.data(), h.text.size()) < 0) return false;
    h.section = std::string(layout.section);
    h.has_section = doc.GetSection(h.section.c_str()) != nullptr;
    CSimpleIniA::TNamesDepend keys;
    doc.GetAllKeys(h.section.c_str(), keys);
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    for (const auto& k : keys) {
        const auto known = std::find_if(layout.keys.begin(), layout.keys.end(),
                                        [&](std::string_view name) { return same_ignoring_case(name, k.pItem); });
        if (known == layout.keys.end()) continue;
        if (const char* v = doc.GetValue(h.section.c_str(), k.pItem, nullptr)) h.entries.push_back({std::string(*known), v});
    }
    h.text = std::string();
    h.parsed = true;
    return true;
}

// One opening of a held document. Its writes are kept apart and read back by it, and only
// its close puts them in the document: an opening that is never closed changes nothing.
class FileIni final : public IniDocument {
public:
    FileIni(FileStorage& storage, std::string name, const IniLayout& layout)
        : storage_(storage), name_(std::move(name)), section_(layout.section) {
        std::string why;
        held_ = storage_.held(name_, why);
        if (!held_) {
            mark_bad(why);
            return;
        }
        if (!held_->parsed && !held_->unparseable && !parse(*held_, layout)) held_->unparseable = true;
        if (held_->unparseable) {
            mark_bad("not a save file");
            return;
        }
        entries_ = &held_->entries;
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
            held_->text.clear();
            held_->parsed = true;
            held_->unparseable = false;
            held_->section = section_;
            held_->has_section = true;
            held_->blank = false;
            held_->entries = std::move(own_);
            entries_ = &held_->entries;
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
        std::string key, value;
    };

    // The writes into the document, in their order; whether any of them changed it.
    bool apply() {
        bool changed = false;
        for (Write& w : writes_) {
            const auto now = std::find_if(entries_->begin(), entries_->end(), [&](const IniEntry& e) { return e.key == w.key; });
            if (now == entries_->end()) {
                entries_->push_back({std::move(w.key), std::move(w.value)});
            } else if (now->value != w.value) {
                now->value = std::move(w.value);
            } else {
                continue;
            }
            changed = true;
        }
        writes_.clear();
        return changed;
    }
    // A write to another section than the document's is of nothing the file keeps.
    void keep(std::string_view section, std::string_view key, std::string value) {
        if (section != section_) return;
        for (Write& w : writes_)
            if (w.key == key) {
                w.value = std::move(value);
                return;
            }
        writes_.push_back({std::string(key), std::move(value)});
    }
    void mark_bad(const std::string& why) const {
        bad_ = true;
        own_.clear();
        entries_ = &own_;
        storage_.notice_unreadable(name_, why);
    }
    // Every opening names its section; a file with text but without it is not ours.
    void check_section(std::string_view section) const {
        if (section_checked_ || bad_) return;
        section_checked_ = true;
        if (section == section_ && !held_->blank && !held_->has_section)
            mark_bad("no [" + std::string(section) + "] section");
    }
    [[nodiscard]] const char* value(std::string_view section, std::string_view key) const {
        check_section(section);
        if (section != section_) return nullptr;
        for (const Write& w : writes_)
            if (w.key == key) return w.value.c_str();
        for (const IniEntry& e : *entries_)
            if (e.key == key) return e.value.c_str();
        return nullptr;
    }

    FileStorage& storage_;
    std::string name_;
    const std::string section_;
    FileStorage::Held* held_ = nullptr;
    // What the reads look at: the held document's values, or, when the file is bad, ones
    // of our own that start empty. The reads of a const opening may still find, at their
    // first look, that the file is bad.
    mutable std::vector<IniEntry>* entries_ = nullptr;
    mutable std::vector<IniEntry> own_;
    mutable bool bad_ = false;
    mutable bool section_checked_ = false;
    std::vector<Write> writes_;
};

// A stream on `path` only if it is a regular file, opened without blocking; null otherwise.
std::FILE* open_regular_stream(const std::string& path, int flags, const char* mode) {
    const RegularFile file = open_regular_file(path, flags, any_size);
    if (file.outcome != RegularFile::Outcome::opened) return nullptr;
    std::FILE* stream = ::fdopen(file.fd, mode);
    if (!stream) ::close(file.fd);
    return stream;
}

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
    // Without a save directory there is nothing on the disk to read.
    FileRead r = saving_ ? read_regular_file(path(name), max_file_size) : FileRead{};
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
    h.present = true;
    staged_.emplace(name);
}

FileStorage::Values FileStorage::values_of(std::string_view name) {
    const Held& h = *held_.find(name)->second;
    Values v;
    v.parsed = h.parsed;
    if (h.parsed) {
        v.section = h.section;
        v.entries = h.entries;
    } else {
        v.text = h.text;
    }
    return v;
}

bool FileStorage::flush() {
    // Without a save directory the game keeps its values in memory only, as it said.
    if (!saving_) {
        staged_.clear();
        return true;
    }
    if (!writer_) {
        bool ok = true;
        for (auto it = staged_.begin(); it != staged_.end();) {
            std::string why;
            const bool written = put_values(*it, values_of(*it), why);
            note_result(*it, written, why);
            if (written) {
                it = staged_.erase(it);
            } else {
                ok = false;
                ++it;
            }
        }
        return ok;
    }
    take_outcomes();
    // The frame copies the values; the writer thread makes the text and writes it.
    for (const std::string& name : staged_)
        hand(name, [this, name, values = values_of(name)](std::string& why) { return put_values(name, values, why); });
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
    const auto [first, last] = reads_.equal_range(name);
    for (auto it = first; it != last; ++it) it->second.wait();
    reads_.erase(first, last);
}

namespace {

// Whoever waits for the bytes gets an answer, whatever happens to the read.
std::optional<std::string> read_bytes(const std::string& path, std::size_t limit) noexcept {
    try {
        FileRead r = read_regular_file(path, limit);
        if (r.outcome != FileRead::Outcome::read) return std::nullopt;
        return std::move(r.content);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

FileBytes FileStorage::read_after_writes(std::string_view name, std::size_t limit) {
    // Documents closed since the last flush are written first, as the frame's end would.
    if (saving_) flush();
    if (!saving_ || !writer_) {
        std::promise<std::optional<std::string>> now;
        now.set_value(saving_ ? read_bytes(path(name), limit) : std::nullopt);
        return now.get_future().share();
    }
    std::erase_if(reads_, [](const auto& r) { return r.second.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    auto answer = std::make_shared<std::promise<std::optional<std::string>>>();
    FileBytes bytes = answer->get_future().share();
    reads_.emplace(std::string(name), bytes);
    writer_->after([answer, p = path(name), limit] { answer->set_value(read_bytes(p, limit)); });
    return bytes;
}

FileStorage::FileStorage(std::string directory) : dir_(std::move(directory)) {
    if (dir_.empty()) {
        saving_ = false;
        return;
    }
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (!ec && !fs::is_directory(dir_, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) {
        saving_ = false;
        std::fprintf(notices, "quorvex: cannot make the save directory %s (%s); playing without saving\n", dir_.c_str(),
                     ec.message().c_str());
    }
}

std::string FileStorage::path(std::string_view name) const { return (fs::path(dir_) / name).string(); }

std::unique_ptr<IniDocument> FileStorage::open_ini(std::string_view name, const IniLayout& layout) {
    return std::make_unique<FileIni>(*this, std::string(name), layout);
}

bool FileStorage::exists(std::string_view name) const {
    settle(name);
    if (const auto it = held_.find(name); it != held_.end()) return it->second->present;
    if (!saving_) return false;
    std::error_code ec;
    return fs::is_regular_file(path(name), ec);
}

std::unique_ptr<TextReader> FileStorage::open_read(std::string_view name) {
    if (!saving_) return nullptr;
    settle(name);
    return open_line_reader(path(name));
}

std::unique_ptr<TextWriter> FileStorage::open_write(std::string_view name) {
    if (!saving_) return nullptr;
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

bool FileStorage::copy(std::string_view from, std::string_view to) {
    if (!saving_) return false;
    settle(from);
    const auto it = held_.find(from);
    const bool held = it != held_.end() && it->second->present;
    const std::string target(to);
    if (!writer_) {
        if (!held) return replace_file_from(to, path(from));
        std::string why;
        const bool ok = put(target, values_of(from).compose(), why);
        note_result(target, ok, why);
        return ok;
    }
    if (held) {
        hand(target, [this, target, values = values_of(from)](std::string& why) { return put(target, values.compose(), why); });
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

bool FileStorage::put_values(std::string_view name, const Values& values, std::string& why) const {
    const std::string text = values.compose();
    // A text the next start would refuse is not written: the file keeps what it holds.
    if (text.size() > max_file_size) {
        why = "it would be larger than the " + std::to_string(max_file_size) + " bytes a save may have";
        return false;
    }
    return put(name, text, why);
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
    const RegularFile in = open_regular_file(source, O_RDONLY, any_size);
    if (in.outcome != RegularFile::Outcome::opened) return false;
    const bool ok = try_replace(path(name), [&](int fd, std::string& failed) {
        char block[1 << 16];
        for (;;) {
            const ssize_t got = ::read(in.fd, block, sizeof block);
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
    ::close(in.fd);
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

// A replace's temporary file is the file's name, this, and a few letters of its own.
constexpr std::string_view temp_mark = ".tmp-";

// Whether `entry` is a temporary file of a replace of `file`: of the name made below, or
// of the one fixed name that earlier versions of the game used.
bool temp_of(std::string_view entry, std::string_view file) {
    if (entry.size() <= file.size() || entry.substr(0, file.size()) != file) return false;
    entry.remove_prefix(file.size());
    if (entry == ".tmp") return true;
    if (entry.size() <= temp_mark.size() || entry.substr(0, temp_mark.size()) != temp_mark) return false;
    entry.remove_prefix(temp_mark.size());
    return std::all_of(entry.begin(), entry.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// A few letters no other save of this or any other copy of the game picks: drawn afresh in
// each process, so that a forked child does not repeat its parent's.
std::string temp_letters() {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local pid_t drawn_in = 0;
    thread_local std::mt19937_64 rng;
    if (drawn_in != ::getpid()) {
        drawn_in = ::getpid();
        std::random_device rd;
        std::seed_seq seed{rd(), rd(), rd(), static_cast<unsigned>(drawn_in)};
        rng.seed(seed);
    }
    std::string out(12, 'a');
    for (char& c : out) c = letters[rng() % (sizeof letters - 1)];
    return out;
}

// At most this many names of a directory are looked at for leftovers: a folder of a million
// files of the player's must not hold up the save, or the end of the game.
constexpr int swept_entries = 10000;

}  // namespace

int FileStorage::make_temp(const std::string& target, std::string& temp) const {
    for (int tries = 0; tries < 100; ++tries) {
        if (const int e = injected(Step::open)) {
            errno = e;
            return -1;
        }
        temp = target + std::string(temp_mark) + temp_letters();
        // Made new, never opened over whatever stands at a name: no pipe, link or
        // directory in the folder can block it, redirect it or take its place.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0) {
            // Held while it is written: another copy of the game sweeping the folder sees
            // that it is no leftover.
            (void)::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

void FileStorage::sweep_stale_temps(const std::string& target) const {
    {
        const std::lock_guard lock(swept_mutex_);
        if (!swept_.insert(target).second) return;
    }
    const fs::path t(target);
    const std::string file = t.filename().string();
    const fs::path parent = t.has_parent_path() ? t.parent_path() : fs::path(".");
    const auto now = clock ? clock() : std::chrono::system_clock::now();
    std::error_code ec;
    fs::directory_iterator it(parent, ec);
    for (int looked = 0; !ec && it != fs::directory_iterator() && looked < swept_entries; it.increment(ec), ++looked) {
        const std::string name = it->path().filename().string();
        if (!temp_of(name, file)) continue;
        const std::string p = it->path().string();
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;  // not of ours
        const auto changed = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
        if (now - changed < stale_temp_age) continue;
        const int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat opened {};
        // A copy of the game still writing it holds its lock; the lock is had only when
        // none does, and the name still names the file that was looked at.
        if (::fstat(fd, &opened) == 0 && opened.st_ino == st.st_ino && opened.st_dev == st.st_dev &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(p.c_str());
        ::close(fd);
    }
}

bool FileStorage::try_replace(const std::string& final_path, const std::function<bool(int fd, std::string& why)>& fill,
                              std::string& why) const {
    const std::string target = write_target(final_path);
    const std::string parent = fs::path(target).parent_path().string();
    std::string temp;
    auto fail = [&](const char* step, int e) {
        why = std::string(step) + ": " + error_text(e);
        return false;
    };

    struct stat st {};
    const bool had_file = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // A save the player made read-only stays as it is.
    if (had_file && (st.st_mode & S_IWUSR) == 0) return fail("open", EACCES);

    sweep_stale_temps(target);
    int fd = make_temp(target, temp);
    if (fd < 0 && errno == ENOENT) {
        // The save directory was removed while the game ran: make it again.
        std::error_code ec;
        fs::create_directories(parent, ec);
        fd = make_temp(target, temp);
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
    const int dfd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (dfd < 0) return true;
    int e = injected(Step::dir_fsync);
    if (e == 0 && ::fsync(dfd) != 0) e = errno;
    ::close(dfd);
    // Some file systems cannot sync a directory at all; that is no failure of ours.
    if (e != 0 && e != EINVAL && e != ENOTSUP) return fail("directory fsync", e);
    return true;
}

}  // namespace quorvex
