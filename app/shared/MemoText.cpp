/*
 * Turns file bytes and UTF-16 text into Windows-1252 text for the text area. Breaks in a file's
 * bytes are a separate step, WithCrLfBreaks, while MemoTextFromUtf16 converts characters and
 * breaks in one pass.
 */
#include "MemoText.h"

#include "platform/CodePage.h"
#include "platform/Encodings.h"

namespace {

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::string TextFromFileBytes(std::string bytes)
{
    if (!std::string_view(bytes).starts_with(kUtf8ByteOrderMark)) return bytes;
    return Utf8ToCp1252Replacing(std::string_view(bytes).substr(kUtf8ByteOrderMark.size()));
}

std::string WithCrLfBreaks(std::string_view text)
{
    std::string result;
    // A lower bound only: each lone CR or LF grows by one byte.
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // The LF of a pair is skipped here, so "\r\n\n" gives two breaks, not three.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            result.append("\r\n");
        } else {
            result.push_back(c);
        }
    }
    return result;
}

std::string MemoTextFromUtf16(std::u16string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit == u'\r' || unit == u'\n') {
            if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            result.append("\r\n");
        } else if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // Steps over the low half, so that the pair yields one '?' instead of two.
            ++i;
            result.push_back('?');
        } else {
            // A negative result means that Windows-1252 has no byte for the character.
            const int byte = UnicodeToCp1252(unit);
            result.push_back(byte < 0 ? '?' : static_cast<char>(byte));
        }
    }
    return result;
}
