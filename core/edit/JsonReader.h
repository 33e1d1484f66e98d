#pragma once

// A strict JSON reader that hands out one token at a time. The nesting is kept on a stack
// of its own, so no input, however deep, recurses; every input ends in End or Error.
// Strings are decoded to UTF-16 (the text must be UTF-8); numbers are checked against the
// JSON grammar and handed out as their text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "EditValues.h"

namespace patch {

class TJsonReader {
public:
    enum class Token {
        ObjectStart,
        ObjectEnd,
        ArrayStart,
        ArrayEnd,
        Name,
        String,
        Number,
        True,
        False,
        Null,
        End,
        Error
    };

    explicit TJsonReader(std::string_view text);
    // Reads from the stream's next byte on (a UTF-8 byte order mark there is skipped).
    explicit TJsonReader(TTextStream& input);

    // The next token. After End or Error every call gives the same again.
    Token Next();

    // A Name's or String's text.
    const std::u16string& Text() const { return text_; }
    // A Number's text.
    std::string_view NumberText() const { return number_; }
    // The line (from 1) where the last token began.
    std::size_t Line() const { return tokenLine_; }
    // Why the reader stopped with Error.
    const std::string& Error() const { return error_; }

private:
    enum class Expect { Value, NameOrEnd, Name, Colon, CommaOrEnd, ValueOrEnd };

    Token Fail(std::string why);
    void SkipSpace();
    bool ReadString();
    bool ReadNumber();
    Token AfterValue(Token token);

    std::optional<TTextStream> own_;
    TTextStream& input_;
    bool started_ = false;
    std::size_t line_ = 1;
    std::size_t tokenLine_ = 1;
    std::vector<char> stack_; // '{' or '['
    Expect expect_ = Expect::Value;
    bool done_ = false;
    bool failed_ = false;
    std::u16string text_;
    std::string number_;
    std::string error_;
};

} // namespace patch
