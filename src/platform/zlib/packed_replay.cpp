/*
 * Turns replay text into one zlib stream and back, wholly in memory. Unpacking tests the two
 * header bytes first, then inflates chunk by chunk and gives a result only for a complete stream
 * within the limit.
 */
#include "platform/zlib/packed_replay.h"

#include <zlib.h>

#include <stdexcept>

namespace quorvex {

std::string pack_replay(std::string_view records) {
    uLongf size = compressBound(static_cast<uLong>(records.size()));
    std::string out(size, '\0');
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(records.data()),
                             static_cast<uLong>(records.size()), Z_BEST_COMPRESSION);
    if (rc != Z_OK) throw std::runtime_error("cannot pack the replay");
    // compress2 has set `size` to the bytes it wrote; unused room left behind them would make
    // unpack_replay refuse the stream for its trailing bytes.
    out.resize(size);
    return out;
}

bool looks_packed(std::string_view bytes) {
    // The first two bytes of a zlib stream: deflate with a window of 32 KB or less, and a
    // check that makes them a multiple of 31.
    if (bytes.size() < 2) return false;
    const auto cmf = static_cast<unsigned char>(bytes[0]), flg = static_cast<unsigned char>(bytes[1]);
    // For 0x78 0xDA: the low half is 8, the high half 7, and 120 * 256 + 218 = 30938 = 31 * 998.
    return (cmf & 0x0f) == 8 && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0;
}

std::optional<std::string> unpack_replay(std::string_view packed, std::size_t limit) {
    if (!looks_packed(packed)) return std::nullopt;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    std::string out;
    char chunk[1 << 16];
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        const std::size_t got = sizeof chunk - z.avail_out;
        // Tested before the append, so `out` never passes `limit`; exactly `limit` bytes are still
        // accepted.
        if (out.size() + got > limit) {
            rc = Z_BUF_ERROR;
            break;
        }
        out.append(chunk, got);
        if (rc == Z_OK && got == 0 && z.avail_in == 0) {  // the stream stops short of its end
            rc = Z_BUF_ERROR;
            break;
        }
    }
    // Input left over after the stream's end also counts as failure.
    const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole) return std::nullopt;
    return out;
}

}  // namespace quorvex
