// The save file's typed reads and writes on any text: the input is split into a file and a
// list of writes (key, then a number's eight bytes or a text). After the writes, every key
// written reads back exactly as written, and every other key as it read before.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/posix/file_storage.h"
#include "save_keys.h"
#include "shared/savefile.h"

using namespace quorvex;

namespace {

std::FILE* quiet() {
    static std::FILE* f = std::fopen("/dev/null", "w");
    return f;
}

// The store's directory is never touched: the document is staged, as within a frame.
FileStorage& store() {
    static FileStorage s("/nonexistent/quorvex-fuzz");
    s.notices = quiet();
    return s;
}

std::string without_breaks(std::string_view v) {
    std::string out;
    for (const char c : v)
        if (c != '\n' && c != '\r' && c != '\0') out.push_back(c);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t split = all.find("\n%%\n");
    const std::string_view file = all.substr(0, split);
    std::string_view ops = split == std::string_view::npos ? std::string_view{} : all.substr(split + 4);

    FileStorage& storage = store();
    storage.stage(SaveFile::file_name, std::string(file));

    std::map<std::string_view, std::pair<double, std::string>> before;
    {
        SaveFile save(storage);
        for (const std::string_view key : fuzzing::save_keys) {
            const double n = save.read(key, 3.5).raw();
            if (!std::isfinite(n)) std::abort();  // a read never yields what a sum cannot use
            before[key] = {n, save.read_text(key, "-")};
        }
    }

    std::map<std::string_view, double> numbers;
    std::map<std::string_view, std::string> texts;
    {
        SaveFile save(storage);
        while (ops.size() >= 2) {
            const std::string_view key = fuzzing::save_keys[static_cast<unsigned char>(ops[0]) % fuzzing::save_keys.size()];
            const bool as_text = (static_cast<unsigned char>(ops[1]) & 1) != 0;
            ops.remove_prefix(2);
            if (as_text) {
                const std::size_t end = std::min(ops.find('\x01'), ops.size());
                const std::string_view value = ops.substr(0, end);
                ops.remove_prefix(std::min(end + 1, ops.size()));
                save.write_text(key, value);
                texts[key] = without_breaks(value);
                numbers.erase(key);
            } else {
                if (ops.size() < 8) break;
                double v = 0;
                std::memcpy(&v, ops.data(), 8);
                ops.remove_prefix(8);
                if (!std::isfinite(v)) continue;  // the game computes only finite numbers
                save.write(key, v);
                numbers[key] = v;
                texts.erase(key);
            }
        }
    }

    SaveFile save(storage);
    for (const std::string_view key : fuzzing::save_keys) {
        if (const auto n = numbers.find(key); n != numbers.end()) {
            const double got = save.read(key, 3.5).raw();
            if (std::memcmp(&got, &n->second, 8) != 0 && !(got == 0 && n->second == 0)) std::abort();
        } else if (const auto t = texts.find(key); t != texts.end()) {
            if (save.read_text(key, "-") != t->second) std::abort();
        } else if (!numbers.empty() || !texts.empty()) {
            // Keys not written keep what they held, unless the file was not ours and was
            // started anew.
            const auto& [n, text] = before[key];
            const double got = save.read(key, 3.5).raw();
            const bool same = std::memcmp(&got, &n, 8) == 0 && save.read_text(key, "-") == text;
            const bool fresh = got == 3.5 && save.read_text(key, "-") == "-";
            if (!same && !fresh) std::abort();
        }
    }
    return 0;
}
