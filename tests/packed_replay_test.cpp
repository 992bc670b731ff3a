// A replay travels packed: what is packed unpacks to the same bytes, and what is not one
// whole packed replay within its bound unpacks to nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/zlib/packed_replay.h"

namespace quorvex {
namespace {

std::string records(int frames) {
    std::string s;
    for (int k = 0; k < frames; ++k) s += std::to_string(k % 360) + "\n" + std::to_string(k % 360) + "\n3.5\n" + std::to_string(k % 100 + 1) + "\n7\n";
    return s;
}

TEST(PackedReplay, PacksAndUnpacksToTheSameBytes) {
    for (const std::string& text : {std::string(), records(1), records(30000)}) {
        const std::string packed = pack_replay(text);
        EXPECT_TRUE(looks_packed(packed));
        EXPECT_EQ(unpack_replay(packed, text.size()), text);
    }
    EXPECT_LT(pack_replay(records(30000)).size(), records(30000).size() / 4);
}

TEST(PackedReplay, RefusesWhatIsNotOneWholePackedReplayWithinItsBound) {
    const std::string text = records(2000);
    const std::string packed = pack_replay(text);
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t limit;
    };
    const Case cases[] = {
        {"one byte over its bound", packed, text.size() - 1},
        {"cut short", packed.substr(0, packed.size() / 2), text.size()},
        {"its check sum cut off", packed.substr(0, packed.size() - 1), text.size()},
        {"with junk after it", packed + "junk", text.size()},
        {"a bit flipped inside", [&] { std::string b = packed; b[b.size() / 2] ^= 0x10; return b; }(), text.size()},
        {"plain records", text, text.size()},
        {"empty", "", text.size()},
        {"garbage with a zlib head", std::string("\x78\x9c") + "not deflate at all", text.size()},
    };
    for (const Case& c : cases) EXPECT_EQ(unpack_replay(c.bytes, c.limit), std::nullopt) << c.what;
    EXPECT_FALSE(looks_packed(text));
}

TEST(PackedReplay, ABombIsStoppedAtItsBound) {
    // Ten megabytes of one byte pack into a few kilobytes.
    const std::string packed = pack_replay(std::string(10 << 20, '0'));
    EXPECT_LT(packed.size(), 20000u);
    EXPECT_EQ(unpack_replay(packed, 1 << 20), std::nullopt);
}

}  // namespace
}  // namespace quorvex
