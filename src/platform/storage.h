#pragma once
// Files in the player's save directory. The game never holds a file open across frames
// except a replay being played, and never writes half a file: an INI document is
// replaced as a whole when it is closed.
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvex {

// What an INI file of the game holds: one section, and the keys the game knows in it. When
// the file is written, whatever else it held (other sections, keys of no use to the game,
// comments) is left out: the game writes back only what it reads.
struct IniLayout {
    std::string_view section;
    std::span<const std::string_view> keys;
};

// One opening of an INI file: reads and writes, then close() makes the writes permanent.
class IniDocument {
public:
    virtual ~IniDocument() = default;
    [[nodiscard]] virtual double read_number(std::string_view section, std::string_view key,
                                             double fallback) const = 0;
    [[nodiscard]] virtual std::string read_text(std::string_view section, std::string_view key,
                                                std::string_view fallback) const = 0;
    virtual void write_number(std::string_view section, std::string_view key, double value) = 0;
    virtual void write_text(std::string_view section, std::string_view key,
                            std::string_view value) = 0;
    // Every later opening sees the writes at once; they go to the disk, as one atomic
    // replace of the file, at the storage's next flush.
    virtual bool close() = 0;
};

// A text file read line by line: the number at the start of a line, then the next line.
class TextReader {
public:
    virtual ~TextReader() = default;
    // 0 at the end of the file or where a line holds no number; NaN, which no replay
    // holds, from a line too long to be one of a replay on.
    virtual double read_number_line() = 0;
    [[nodiscard]] virtual bool at_end() const = 0;
};

// A replay's records held in memory (one downloaded from the board): each call opens a reader
// at their start, so a playback can be started again from the same records.
using ReplayRecords = std::function<std::unique_ptr<TextReader>()>;

class TextWriter {
public:
    virtual ~TextWriter() = default;
    virtual void write_number_line(double value) = 0;
    virtual bool close() = 0;
};

// The bytes of a file, once they can be had: nothing when the file is not there, cannot be
// read or is longer than was asked for.
using FileBytes = std::shared_future<std::optional<std::string>>;

class Storage {
public:
    virtual ~Storage() = default;
    virtual std::unique_ptr<IniDocument> open_ini(std::string_view name, const IniLayout& layout) = 0;
    [[nodiscard]] virtual bool exists(std::string_view name) const = 0;
    virtual std::unique_ptr<TextReader> open_read(std::string_view name) = 0;
    virtual std::unique_ptr<TextWriter> open_write(std::string_view name) = 0;
    virtual bool copy(std::string_view from, std::string_view to) = 0;
    [[nodiscard]] virtual std::string directory() const = 0;
    // The bytes of file `name` as they stand once everything written, closed or copied
    // before the ask has landed, and before anything asked later changes the file. The
    // frame never waits for them: a storage with a writer of its own reads them there, and
    // whoever needs them waits on the answer (on a thread of its own). At most `limit` bytes.
    virtual FileBytes read_after_writes(std::string_view name, std::size_t limit) = 0;
    // Sends every INI document closed since the last flush to the disk, where it is made
    // durable: at once, or by a writer of the storage's own that the frame never waits
    // for. The World calls it once at the end of every frame.
    virtual bool flush() = 0;
};

}  // namespace quorvex
