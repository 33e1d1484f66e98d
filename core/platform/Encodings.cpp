/*
 * Converts text between UTF-8, UTF-16 and Windows-1252, with the byte table of CodePage behind
 * each step to or from the code page. Utf8Decode is the one strict decoder: the refusing in-place
 * conversion reaches it through Utf8Sequence, while the replacing one calls it directly to learn
 * how many bytes to skip. AppendUtf16 decodes by itself without validating, so its input must have
 * been checked before. Refusals are returned with a phrase in why; the replacing form writes a
 * question mark instead.
 */
#include "Encodings.h"

#include <cstdio>

#include "CodePage.h"

namespace {

// Why a character cannot stand in 8-bit text.
std::string Lacking(char32_t code)
{
    // Four digits are the least, not the most: the longest valid code gives "U+10FFFF", which fits
    // with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return std::string("holds ") + text + ", which Windows-1252 cannot write";
}

// The well-formed UTF-8 sequence that bytes begin with, as Utf8Sequence; where they begin
// none, stretch is how many bytes the ill-formed stretch there takes (the longest start of
// a sequence that is well formed so far, at least one byte).
std::size_t Utf8Decode(std::string_view bytes, char32_t& code, bool& cut, std::size_t& stretch)
{
    cut = false;
    stretch = 1;
    if (bytes.empty()) return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned lead = b[0];
    code = lead;
    if (lead < 0x80) return 1;
    std::size_t extra = 0;
    // These bounds apply to the second byte alone, which is where overlong forms, surrogates and
    // values past the limit show; later bytes take the full 0x80 to 0xBF.
    unsigned low = 0x80;
    unsigned high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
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
        // The bytes ran out with all so far well formed: 0xE2 0x82 alone sets cut and leaves
        // stretch at 2.
        if (k == bytes.size()) {
            cut = true;
            return 0;
        }
        const unsigned next = b[k];
        if (next < (k == 1 ? low : 0x80u) || next > (k == 1 ? high : 0xBFu)) return 0;
        // Each further byte adds six bits: 0xE2 0x82 0xAC goes from 0x02 to 0x82 to 0x20AC.
        code = code << 6 | (next & 0x3F);
        stretch = k + 1;
    }
    return extra + 1;
}

} // namespace

std::optional<std::string> ToCp1252(std::u16string_view text, std::string& why)
{
    std::string out;
    out.reserve(text.size());
    for (const char16_t unit : text) {
        // Units are looked up singly, so a character outside the 16-bit range is named by its
        // first surrogate: U+1F600 is reported as U+D83D.
        const int byte = UnicodeToCp1252(unit);
        if (byte < 0) {
            why = Lacking(unit);
            return std::nullopt;
        }
        out.push_back(static_cast<char>(byte));
    }
    return out;
}

std::size_t Utf8Sequence(std::string_view bytes, char32_t& code, bool& cut)
{
    std::size_t stretch = 0;
    return Utf8Decode(bytes, code, cut, stretch);
}

bool Utf8ToCp1252(std::string& text, std::string& why)
{
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t at = 0;
    while (at < size && b[at] < 0x80) ++at; // most text is ASCII, which stays as it is
    // Each sequence takes at least one byte and writes exactly one, so out never passes at and
    // unread bytes stay intact. The size changes only at the end, which keeps b valid.
    std::size_t out = at;
    while (at < size) {
        char32_t code = 0;
        bool cut = false;
        const std::size_t length = Utf8Sequence(std::string_view(text).substr(at), code, cut);
        if (length == 0) {
            why = "is not UTF-8";
            return false;
        }
        // The range check must precede the cast, which would cut U+10041 down to 0x41 and pass it
        // off as "A".
        const int byte = code <= 0xFFFF ? UnicodeToCp1252(static_cast<char16_t>(code)) : -1;
        if (byte < 0) {
            why = Lacking(code);
            return false;
        }
        text[out++] = static_cast<char>(byte);
        at += length;
    }
    text.resize(out);
    return true;
}

std::u16string FromCp1252(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (const char c : text) out.push_back(Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string UnitBytes(std::u16string_view units)
{
    std::string out;
    out.reserve(2 * units.size());
    for (const char16_t unit : units) {
        // Low byte first on any machine: 0x20AC becomes 0xAC 0x20.
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
    return out;
}

bool SameText(std::u16string_view units, std::string_view text)
{
    // Each byte stands for exactly one unit, so differing lengths settle it.
    if (units.size() != text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (units[i] != Cp1252ToUnicode(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

void AppendUtf16(std::u16string& out, const char* text, std::size_t length)
{
    // Room for the most units the text can make (one a byte), cut back after.
    const std::size_t had = out.size();
    out.resize(had + length);
    char16_t* to = out.data() + had;
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < length;) {
        const unsigned c = b[i];
        if (c < 0x80) { // most names and values are ASCII
            *to++ = static_cast<char16_t>(c);
            ++i;
            continue;
        }
        char32_t code = c;
        std::size_t extra = 0;
        if (c >= 0xF0) {
            code = c & 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            code = c & 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            code = c & 0x1F;
            extra = 1;
        }
        // The length test keeps a sequence cut short at the end from being read past the text.
        for (std::size_t k = 1; k <= extra && i + k < length; ++k) code = code << 6 | (b[i + k] & 0x3F);
        i += extra + 1;
        // Beyond 16 bits a pair is needed: U+1F600 less 0x10000 is 0xF600, whose upper bits give
        // 0xD83D and lower ten 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            *to++ = static_cast<char16_t>(0xD800 + (code >> 10));
            *to++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            *to++ = static_cast<char16_t>(code);
        }
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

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
        bool cut = false;
        std::size_t stretch = 1;
        const std::size_t length = Utf8Decode(text.substr(at), code, cut, stretch);
        // Length is tested first because a failed decode leaves code half built.
        const int mapped = length > 0 && code <= 0xFFFF ? UnicodeToCp1252(static_cast<char16_t>(code)) : -1;
        out.push_back(mapped < 0 ? '?' : static_cast<char>(mapped));
        // Stretch is at least 1, so the loop always advances. For 0xE2 0x82 0x41 it is 2: one
        // question mark, then "A".
        at += length > 0 ? length : stretch;
    }
    return out;
}
