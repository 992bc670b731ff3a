// The save file as the game meets it on disk: any bytes in savedata.ini, read through the
// real file store (size and kind checks, parsing, setting a bad file aside), every key read
// as a number and as text, then a save. Whatever was there, the save must read back and
// a counter must go on from what the file held; or, when what the game would write could
// not be read back, the file must stay as it was.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/posix/file_storage.h"
#include "save_keys.h"
#include "shared/savefile.h"

namespace fs = std::filesystem;
using namespace quorvex;

namespace {

const fs::path& work_dir() {
    // Memory-backed where there is one: every run syncs a file.
    static const fs::path dir = [] {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("quorvex-fuzz-load-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

std::FILE* quiet() {
    static std::FILE* f = std::fopen("/dev/null", "w");
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& dir = work_dir();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
    {
        std::ofstream out(dir / "savedata.ini", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    double bombs_before = 0;
    {
        FileStorage storage(dir.string());
        storage.notices = quiet();
        {
            SaveFile save(storage);
            double sum = 0;
            std::size_t text = 0;
            for (const std::string_view key : fuzzing::save_keys) {
                sum += save.read(key, 1).raw();
                text += save.read_text(key, "Anonymous").size();
            }
            bombs_before = save.read("bombs", 0).raw();
            (void)sum;
            (void)text;
        }
        {
            SaveFile save(storage);
            save.add("bombs", 1);
            save.write_text("playername", "AcePilot20");
        }
        if (!storage.flush()) {
            // Only a save the game could not read back is not written: the file keeps
            // every byte it had.
            std::ifstream in(dir / "savedata.ini", std::ios::binary);
            const std::string now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (now != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
            return 0;
        }
    }
    FileStorage fresh(dir.string());
    fresh.notices = quiet();
    SaveFile save(fresh);
    if (save.read_text("playername", "") != "AcePilot20") std::abort();
    // A lifetime counter goes on from what the file held (or from 0 when it was not ours).
    if (save.read("bombs", -1).raw() != bombs_before + 1) std::abort();
    return 0;
}
