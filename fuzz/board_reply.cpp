// The score board's reply reader against any bytes a server could send: it must never
// crash, and whatever it accepts must draw as a sane table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shared/board_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto rows = quorvex::read_board_reply(body);
    if (!rows) return 0;
    if (rows->size() > quorvex::board_rows) std::abort();
    for (const auto& row : *rows) {
        if (!(row.score >= 0 && row.score <= quorvex::board_score_limit)) std::abort();
        if (row.player.size() > 4 * quorvex::board_name_limit) std::abort();
        for (const char c : row.player)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
    }
    return 0;
}
