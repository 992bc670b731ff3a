#pragma once
// A text file read a line at a time, as TextReader reads: the number at the start of a
// line, then the next line. It opens without blocking and reads only a regular file, so a
// pipe in place of a replay hangs neither the Theatre nor the runner.
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/storage.h"

namespace quorvex {

class LineReader final : public TextReader {
public:
    // The longest line a read looks through, its line break not counted. A replay's line is
    // a number of at most two dozen characters, so this leaves room for text after it. A
    // file with a longer line is no replay: one read never scans more than this, however
    // large the file, and the reader looks no further into it.
    static constexpr std::size_t max_line = 1024;

    // Null reads as an empty file.
    explicit LineReader(std::FILE* in) : in_(in), end_(in == nullptr) {}
    ~LineReader() override;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // 0 at the end of the file and where a line holds no number; NaN, which no record can
    // hold, for a line longer than `max_line` and for every read after it.
    double read_number_line() override;
    // At the end of the file, or past a line too long to read.
    [[nodiscard]] bool at_end() const override { return end_ || overlong_; }

private:
    std::FILE* in_;
    bool end_ = false;
    bool overlong_ = false;
};

// A reader of the regular file at `path`; null when it cannot be opened (absent, a
// directory, a pipe or a device, not readable).
std::unique_ptr<TextReader> open_line_reader(const std::string& path);
// A reader of bytes in memory, read in place: they must outlive it.
std::unique_ptr<TextReader> read_lines_of(std::string_view bytes);

}  // namespace quorvex
