#include "platform/posix/file_storage.h"

#include <fcntl.h>
#include <unistd.h>

// Plain UTF-8 in, plain UTF-8 out: the save file needs no wide characters.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorvex {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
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

// A file we could not make sense of: not text, or text with no section in it.
bool unreadable(const std::string& content, CSimpleIniA& ini, SI_Error loaded) {
    if (loaded < 0) return true;
    if (content.find('\0') != std::string::npos) return true;
    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    const bool has_text = content.find_first_not_of(" \t\r\n") != std::string::npos;
    return has_text && sections.empty();
}

class FileIni final : public IniDocument {
public:
    FileIni(FileStorage& storage, std::string name, std::string path)
        : storage_(storage), name_(std::move(name)), path_(std::move(path)) {
        ini_.SetUnicode(true);
        if (const auto content = storage_.current(name_)) {
            const SI_Error rc = ini_.LoadData(content->data(), content->size());
            if (unreadable(*content, ini_, rc)) {
                bad_ = true;
                ini_.Reset();
            }
        }
    }

    [[nodiscard]] double read_number(std::string_view section, std::string_view key,
                                     double fallback) const override {
        const char* v = ini_.GetValue(std::string(section).c_str(), std::string(key).c_str(), nullptr);
        if (!v) return fallback;
        return parse_number(v).value_or(fallback);
    }
    [[nodiscard]] std::string read_text(std::string_view section, std::string_view key,
                                        std::string_view fallback) const override {
        const char* v = ini_.GetValue(std::string(section).c_str(), std::string(key).c_str(), nullptr);
        if (!v) return std::string(fallback);
        std::string s = v;
        if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
        return s;
    }
    void write_number(std::string_view section, std::string_view key, double value) override {
        ini_.SetValue(std::string(section).c_str(), std::string(key).c_str(), number_text(value).c_str());
        dirty_ = true;
    }
    void write_text(std::string_view section, std::string_view key, std::string_view value) override {
        // One line per key: a line break in a name would split the file.
        std::string clean;
        for (const char c : value)
            if (c != '\n' && c != '\r') clean.push_back(c);
        ini_.SetValue(std::string(section).c_str(), std::string(key).c_str(), clean.c_str());
        dirty_ = true;
    }
    bool close() override {
        if (!dirty_) return true;
        dirty_ = false;
        if (bad_) {
            // Keep what we could not read, for the player or for us, before writing anew.
            std::error_code ec;
            fs::rename(path_, path_ + ".bad", ec);
            bad_ = false;
        }
        std::string out;
        ini_.Save(out);
        storage_.stage(name_, std::move(out));
        return true;
    }

private:
    FileStorage& storage_;
    std::string name_;
    std::string path_;
    CSimpleIniA ini_;
    bool bad_ = false;
    bool dirty_ = false;
};

// Reads a line at a time without keeping it: only the first characters can hold the number,
// so a file of any size, or a line of any length, costs a few bytes of memory.
class FileReader final : public TextReader {
public:
    explicit FileReader(const std::string& path) : in_(std::fopen(path.c_str(), "rb")) {}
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
    std::FILE* in_;
    bool end_ = false;
};

// Streams to the file as the numbers come, through the C library's buffer: a recording
// never piles up in memory, and whatever was written before a crash is on the disk.
class FileWriter final : public TextWriter {
public:
    explicit FileWriter(const std::string& path) : out_(std::fopen(path.c_str(), "wb")) {}
    ~FileWriter() override { close(); }
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    [[nodiscard]] bool good() const { return out_ != nullptr; }
    void write_number_line(double value) override {
        if (!out_) return;
        char buf[40];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, value);
        if (ec != std::errc()) return;
        *end = '\n';
        std::fwrite(buf, 1, static_cast<std::size_t>(end + 1 - buf), out_);
    }
    bool close() override {
        if (!out_) return true;
        const bool ok = std::fclose(out_) == 0;
        out_ = nullptr;
        return ok;
    }

private:
    std::FILE* out_;
};

}  // namespace

FileStorage::~FileStorage() { flush(); }

std::optional<std::string> FileStorage::current(std::string_view name) const {
    if (const auto it = staged_.find(name); it != staged_.end()) return it->second;
    return slurp(path(name));
}

void FileStorage::stage(std::string_view name, std::string content) {
    staged_.insert_or_assign(std::string(name), std::move(content));
}

bool FileStorage::flush() {
    bool ok = true;
    for (auto it = staged_.begin(); it != staged_.end();) {
        if (replace_file(it->first, it->second)) {
            it = staged_.erase(it);
        } else {
            ok = false;
            ++it;
        }
    }
    return ok;
}

FileStorage::FileStorage(std::string directory) : dir_(std::move(directory)) {
    std::error_code ec;
    fs::create_directories(dir_, ec);
}

std::string FileStorage::path(std::string_view name) const { return (fs::path(dir_) / name).string(); }

std::unique_ptr<IniDocument> FileStorage::open_ini(std::string_view name) {
    return std::make_unique<FileIni>(*this, std::string(name), path(name));
}

bool FileStorage::exists(std::string_view name) const {
    if (staged_.find(name) != staged_.end()) return true;
    std::error_code ec;
    return fs::is_regular_file(path(name), ec);
}

std::unique_ptr<TextReader> FileStorage::open_read(std::string_view name) {
    return open_line_reader(path(name));
}

std::unique_ptr<TextWriter> FileStorage::open_write(std::string_view name) {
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
    if (const auto it = staged_.find(from); it != staged_.end()) return replace_file(to, it->second);
    return replace_file_from(to, path(from));
}

bool FileStorage::replace_file(std::string_view name, const std::string& content) {
    return replace_with(name, [&](int fd) {
        std::size_t done = 0;
        while (done < content.size()) {
            if (fault == Fault::write) {
                // Half the file reaches the disk, then the write fails.
                (void)::write(fd, content.data(), content.size() / 2);
                return false;
            }
            const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    });
}

// A replay can be long: it is copied a block at a time, never read in whole.
bool FileStorage::replace_file_from(std::string_view name, const std::string& source) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        ::close(in);
        return false;
    }
    const bool ok = replace_with(name, [&](int fd) {
        char block[1 << 16];
        for (;;) {
            const ssize_t got = ::read(in, block, sizeof block);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return false;
            if (got == 0) return true;
            if (fault == Fault::write) {
                (void)::write(fd, block, static_cast<std::size_t>(got) / 2);
                return false;
            }
            for (ssize_t done = 0; done < got;) {
                const ssize_t n = ::write(fd, block + done, static_cast<std::size_t>(got - done));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return false;
                done += n;
            }
        }
    });
    ::close(in);
    return ok;
}

bool FileStorage::replace_with(std::string_view name, const std::function<bool(int fd)>& fill) {
    const std::string final_path = path(name);
    const std::string temp = final_path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = fill(fd);
    if (ok && (fault == Fault::sync || ::fsync(fd) != 0)) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && (fault == Fault::rename || std::rename(temp.c_str(), final_path.c_str()) != 0)) ok = false;
    if (!ok) {
        std::remove(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace quorvex
