#include "player_name.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <vector>

namespace quorvex::board {

namespace {
// Characters that are never shown as themselves. The default-ignorable ones (zero-width
// joiners, variation selectors, fillers that are letters by class) are drawn as nothing.
bool hides(UChar32 c) {
    if (u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return true;
    switch (u_charType(c)) {
        case U_CONTROL_CHAR:
        case U_FORMAT_CHAR:
        case U_SURROGATE:
        case U_PRIVATE_USE_CHAR:
        case U_UNASSIGNED:
        case U_LINE_SEPARATOR:
        case U_PARAGRAPH_SEPARATOR:
            return true;
        default:
            return false;
    }
}

// Letters, digits, punctuation and symbols: what makes a name visible.
bool shows(UChar32 c) {
    constexpr std::uint32_t mask = U_GC_L_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK;
    return (U_GET_GC_MASK(c) & mask) != 0 && !u_isUWhiteSpace(c);
}
}  // namespace

std::optional<std::string> kept_name(std::string_view name) {
    // A name far longer than any that can be kept is refused unread.
    if (name.empty() || name.size() > max_name_chars * 16) return std::nullopt;
    UErrorCode err = U_ZERO_ERROR;
    std::vector<UChar> utf16(name.size() + 1);
    int32_t len = 0;
    u_strFromUTF8(utf16.data(), static_cast<int32_t>(utf16.size()), &len, name.data(),
                  static_cast<int32_t>(name.size()), &err);
    if (U_FAILURE(err)) return std::nullopt;  // not UTF-8: overlong, surrogate, cut short

    const UNormalizer2* nfc = unorm2_getNFCInstance(&err);
    std::vector<UChar> composed(static_cast<std::size_t>(len) * 3 + 1);
    const int32_t clen = unorm2_normalize(nfc, utf16.data(), len, composed.data(),
                                          static_cast<int32_t>(composed.size()), &err);
    if (U_FAILURE(err)) return std::nullopt;

    std::size_t chars = 0;
    bool visible = false;
    for (int32_t i = 0; i < clen;) {
        UChar32 c;
        U16_NEXT(composed.data(), i, clen, c);
        if (hides(c) || ++chars > max_name_chars) return std::nullopt;
        visible = visible || shows(c);
    }
    if (!visible) return std::nullopt;

    std::string out(static_cast<std::size_t>(clen) * 3, '\0');
    int32_t olen = 0;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &olen, composed.data(), clen, &err);
    if (U_FAILURE(err)) return std::nullopt;
    out.resize(static_cast<std::size_t>(olen));
    return out;
}

}  // namespace quorvex::board
