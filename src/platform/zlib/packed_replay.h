#pragma once
// A replay squeezed for the network and unsqueezed again, with zlib: an hour of Endless is
// 2.5 MB of text and about 440 KB packed. Unpacking is bounded, so a small hostile body
// cannot grow into gigabytes.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvex {

// What the game sends a packed replay as.
inline constexpr std::string_view packed_replay_type = "application/x-quorvex-replay";

std::string pack_replay(std::string_view records);
// Whether the bytes begin as a zlib stream does (no replay's text can: it begins with a
// digit, a sign or nothing).
[[nodiscard]] bool looks_packed(std::string_view bytes);
// The records, or nothing when the bytes are not one whole zlib stream (cut short, garbage,
// anything after its end) or unpack to more than `limit` bytes.
[[nodiscard]] std::optional<std::string> unpack_replay(std::string_view packed, std::size_t limit);

}  // namespace quorvex
