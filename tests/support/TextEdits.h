#pragma once

// Edits of a listing or JSON text, as a test makes them.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/CodePage.h"

namespace testtext {

// text with the first from in it replaced by to; a from not found fails the test.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

inline void Replace(std::string& text, const std::string& from, const std::string& to)
{
    text = Replaced(std::move(text), from, to);
}

// Windows-1252 text as UTF-8, as an editor saves a listing in it.
inline std::string Utf8(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        const char16_t unit = Cp1252ToUnicode(static_cast<unsigned char>(c));
        if (unit < 0x80) {
            out.push_back(static_cast<char>(unit));
        } else if (unit < 0x800) {
            out.push_back(static_cast<char>(0xC0 | unit >> 6));
            out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | unit >> 12));
            out.push_back(static_cast<char>(0x80 | (unit >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        }
    }
    return out;
}

} // namespace testtext
