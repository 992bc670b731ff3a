#include "platform/posix/line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

#include "platform/posix/regular_file.h"

namespace quorvex {

namespace {

// The number a line starts with, after any blanks, as std::to_chars wrote it (the shortest
// form that reads back exactly); a line that starts otherwise reads 0. Infinities and NaN
// come through as they are, for the replay's reader to refuse.
double line_number(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
    if (ec != std::errc()) return 0;
    return v;
}

}  // namespace

LineReader::~LineReader() {
    if (in_) std::fclose(in_);
}

double LineReader::read_number_line() {
    if (overlong_) return std::numeric_limits<double>::quiet_NaN();
    if (end_) return 0;
    // Only the start of a line can hold its number; the rest is looked through, up to the bound.
    char head[64];
    std::size_t length = 0;
    for (int c = std::getc(in_);; c = std::getc(in_)) {
        if (c == EOF) {
            end_ = true;
            if (length == 0) return 0;
            break;
        }
        if (c == '\n') break;
        if (length == max_line) {
            overlong_ = true;
            return std::numeric_limits<double>::quiet_NaN();
        }
        if (length < sizeof head) head[length] = static_cast<char>(c);
        ++length;
    }
    return line_number(std::string_view(head, std::min(length, sizeof head)));
}

std::unique_ptr<TextReader> open_line_reader(const std::string& path) {
    const int fd = open_regular_for_reading(path);
    if (fd < 0) return nullptr;
    std::FILE* in = ::fdopen(fd, "rb");
    if (!in) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<LineReader>(in);
}

std::unique_ptr<TextReader> read_lines_of(std::string_view bytes) {
    if (bytes.empty()) return std::make_unique<LineReader>(nullptr);
    // Read only: the bytes are never written through the stream.
    std::FILE* in = ::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r");
    return std::make_unique<LineReader>(in);
}

}  // namespace quorvex
