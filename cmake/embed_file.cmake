# Writes OUT, a source file that holds the bytes of IN as the function NAME returns them:
#   std::span<const unsigned char> NAME();   (in namespace quorvex)
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUT}.tmp" "// Made by the build from ${NAME_OF_IN}.
#include <cstddef>
#include <span>

namespace quorvex {
namespace {
constexpr unsigned char bytes[${size}] = {
    ${bytes}
};
}  // namespace
std::span<const unsigned char> ${NAME}() { return bytes; }
}  // namespace quorvex
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
