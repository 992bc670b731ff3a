#pragma once
// The save file "savedata.ini", section "Quorvex". Each handler opens it, reads or writes
// the keys it needs and closes it before it returns; no handler keeps values of it. (The
// storage keeps the file's current content, so an opening costs no read of the disk.)
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "core/num.h"
#include "shared/mode_table.h"
#include "platform/storage.h"

namespace quorvex {

// The save's keys other than the modes' own, which the mode table names: the settings
// and the lifetime statistics.
inline constexpr std::array<std::string_view, 19> setting_and_statistic_keys{
    "musicmute",     "soundmute",    "controlscale", "sliderdistance", "tilt",
    "resw",          "resh",         "fullscreen",   "playername",     "gclogin",
    "enemieskilled", "lifetimenorm", "bombs",        "multipliers",    "pointseaten",
    "cleanpacpoints", "lifetimepacs", "averagepointseaten", "playtime"};

// Every key the save file holds; nothing else in the file is kept when the game writes it,
// so a key the game reads or writes must be here, or the next start drops it.
inline constexpr auto save_keys = [] {
    std::array<std::string_view, setting_and_statistic_keys.size() + 3 * mode_table.size()> keys{};
    std::size_t n = 0;
    for (const std::string_view key : setting_and_statistic_keys) keys[n++] = key;
    for (const ModeInfo& m : mode_table)
        for (const std::string_view key : {m.best_key, m.multi_key, m.plays_key}) keys[n++] = key;
    return keys;
}();

class SaveFile {
public:
    static constexpr std::string_view file_name = "savedata.ini";
    static constexpr std::string_view section = "Quorvex";
    static constexpr IniLayout layout{section, save_keys};

    explicit SaveFile(Storage& storage) : doc_(storage.open_ini(file_name, layout)) {}
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;
    ~SaveFile() { close(); }

    [[nodiscard]] Num read(std::string_view key, Num fallback) const {
        return Num(doc_->read_number(section, key, fallback.raw()));
    }
    [[nodiscard]] std::string read_text(std::string_view key, std::string_view fallback) const {
        return doc_->read_text(section, key, fallback);
    }
    void write(std::string_view key, Num value) { doc_->write_number(section, key, value.raw()); }
    void write_text(std::string_view key, std::string_view value) {
        doc_->write_text(section, key, value);
    }
    // A lifetime counter: the stored total (default 0) plus the amount.
    void add(std::string_view key, Num amount) { write(key, read(key, 0) + amount); }
    bool close() {
        if (!doc_) return true;
        const bool ok = doc_->close();
        doc_.reset();
        return ok;
    }

private:
    std::unique_ptr<IniDocument> doc_;
};

}  // namespace quorvex
