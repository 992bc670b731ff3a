/*
 * Draws random characters from the kernel's source and joins the pieces of a tag in order, with no
 * separator and no check of their characters.
 */
#include "tags.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace quorvex::board {

namespace {
constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";

std::uint8_t random_byte() {
    std::uint8_t b = 0;
    for (;;) {
        // A signal can interrupt the call; EINTR therefore tries again, while other errors throw.
        const ssize_t got = getrandom(&b, 1, 0);
        if (got == 1) return b;
        if (got < 0 && errno != EINTR) throw std::runtime_error("no random source");
    }
}
}  // namespace

std::string system_random_chars(std::size_t n) {
    // 252 is the largest multiple of 36 below 256: dropping the bytes above it keeps every
    // character equally likely.
    std::string out;
    while (out.size() < n) {
        const std::uint8_t b = random_byte();
        // 252 is 7 * 36, so seven byte values lead to each character; 252 to 255 would give 'a' to
        // 'd' an eighth.
        if (b < 252) out += alphabet[b % alphabet.size()];
    }
    return out;
}

bool is_tag_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

std::string make_tag(std::string_view prefix, std::string_view mode_id, std::string_view suffix) {
    std::string tag;
    tag.reserve(prefix.size() + mode_id.size() + suffix.size());
    tag.append(prefix).append(mode_id).append(suffix);
    return tag;
}

}  // namespace quorvex::board
