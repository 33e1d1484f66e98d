#include "Utf8.h"

#include "CodePage.h"

namespace {

// The well-formed sequence that bytes begin with: its length, with its character in code;
// else 0, with skip the length of the ill-formed stretch that begins there (at least 1).
std::size_t Sequence(std::string_view bytes, char32_t& code, std::size_t& skip)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned lead = b[0];
    code = lead;
    skip = 1;
    if (lead < 0x80) return 1;
    std::size_t extra = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;  // no overlong form
        if (lead == 0xED) high = 0x9F; // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;  // no overlong form
        if (lead == 0xF4) high = 0x8F; // nothing past U+10FFFF
    } else {
        return 0;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        if (k == bytes.size()) return 0;
        const unsigned next = b[k];
        if (next < (k == 1 ? low : 0x80u) || next > (k == 1 ? high : 0xBFu)) return 0;
        code = code << 6 | (next & 0x3F);
        skip = k + 1;
    }
    return extra + 1;
}

} // namespace

std::string Utf8ToCp1252Replacing(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) { // most text is ASCII, which stays as it is
            out.push_back(text[at++]);
            continue;
        }
        char32_t code = 0;
        std::size_t skip = 1;
        const std::size_t length = Sequence(text.substr(at), code, skip);
        const int mapped = length > 0 && code <= 0xFFFF ? UnicodeToCp1252(static_cast<char16_t>(code)) : -1;
        out.push_back(mapped < 0 ? '?' : static_cast<char>(mapped));
        at += length > 0 ? length : skip;
    }
    return out;
}
