#pragma once

// Edits of a listing or JSON text, as a test makes them.

#include <gtest/gtest.h>

#include <string>
#include <utility>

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

} // namespace testtext
