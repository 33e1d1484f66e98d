#include "JsonReader.h"

#include <utility>

namespace patch {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

TJsonReader::TJsonReader(std::string_view text) : own_(std::in_place, text), input_(*own_) {}

TJsonReader::TJsonReader(TTextStream& input) : input_(input) {}

TJsonReader::Token TJsonReader::Fail(std::string why)
{
    failed_ = true;
    error_ = std::move(why);
    return Token::Error;
}

void TJsonReader::SkipSpace()
{
    while (input_.Have(1)) {
        const char c = input_.Ahead(0);
        if (c == '\n') {
            ++line_;
        } else if (c != ' ' && c != '\t' && c != '\r') {
            return;
        }
        input_.Skip(1);
    }
}

TJsonReader::Token TJsonReader::AfterValue(Token token)
{
    expect_ = stack_.empty() ? Expect::Value : Expect::CommaOrEnd;
    if (stack_.empty()) done_ = true;
    return token;
}

TJsonReader::Token TJsonReader::Next()
{
    if (failed_) return Token::Error;
    if (!started_) {
        started_ = true;
        if (input_.Have(3) && input_.Ahead(0) == '\xEF' && input_.Ahead(1) == '\xBB' && input_.Ahead(2) == '\xBF')
            input_.Skip(3);
    }
    SkipSpace();
    tokenLine_ = line_;
    if (done_) {
        if (input_.Have(1)) return Fail("text after the end of the document");
        return Token::End;
    }
    if (!input_.Have(1)) return Fail("the document ends early");
    const char c = input_.Ahead(0);

    switch (expect_) {
    case Expect::Colon:
        if (c != ':') return Fail("':' expected after a member's name");
        input_.Skip(1);
        expect_ = Expect::Value;
        return Next();
    case Expect::CommaOrEnd:
        if (c == ',') {
            input_.Skip(1);
            expect_ = stack_.back() == '{' ? Expect::Name : Expect::Value;
            return Next();
        }
        [[fallthrough]];
    case Expect::NameOrEnd:
    case Expect::ValueOrEnd:
        if (c == (stack_.back() == '{' ? '}' : ']')) {
            input_.Skip(1);
            const char closed = stack_.back();
            stack_.pop_back();
            return AfterValue(closed == '{' ? Token::ObjectEnd : Token::ArrayEnd);
        }
        if (expect_ == Expect::CommaOrEnd)
            return Fail(stack_.back() == '{' ? "',' or '}' expected" : "',' or ']' expected");
        if (expect_ == Expect::NameOrEnd) break; // a name follows
        break;                                   // a value follows
    default:
        break;
    }

    if (expect_ == Expect::Name || expect_ == Expect::NameOrEnd) {
        if (c != '"') return Fail("a member's name expected");
        if (!ReadString()) return Token::Error;
        expect_ = Expect::Colon;
        return Token::Name;
    }

    // A value.
    switch (c) {
    case '{':
        input_.Skip(1);
        stack_.push_back('{');
        expect_ = Expect::NameOrEnd;
        return Token::ObjectStart;
    case '[':
        input_.Skip(1);
        stack_.push_back('[');
        expect_ = Expect::ValueOrEnd;
        return Token::ArrayStart;
    case '"':
        if (!ReadString()) return Token::Error;
        return AfterValue(Token::String);
    default:
        break;
    }
    for (const auto& [word, token] :
         {std::pair{std::string_view("true"), Token::True}, {"false", Token::False}, {"null", Token::Null}}) {
        if (c == word.front()) {
            for (std::size_t i = 0; i < word.size(); ++i)
                if (!input_.Have(i + 1) || input_.Ahead(i) != word[i]) return Fail("a value expected");
            input_.Skip(word.size());
            return AfterValue(token);
        }
    }
    if (c == '-' || IsDigit(c)) {
        if (!ReadNumber()) return Token::Error;
        return AfterValue(Token::Number);
    }
    return Fail("a value expected");
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, its text kept in number_.
bool TJsonReader::ReadNumber()
{
    number_.clear();
    auto next = [this](char c) {
        if (!input_.Have(1) || input_.Ahead(0) != c) return false;
        number_.push_back(c);
        input_.Skip(1);
        return true;
    };
    auto digits = [this] {
        std::size_t count = 0;
        while (input_.Have(1) && IsDigit(input_.Ahead(0))) {
            number_.push_back(input_.Ahead(0));
            input_.Skip(1);
            ++count;
        }
        return count;
    };
    next('-');
    if (!next('0') && digits() == 0) {
        Fail("a number's digits expected");
        return false;
    }
    if (next('.') && digits() == 0) {
        Fail("digits expected after a number's '.'");
        return false;
    }
    if (next('e') || next('E')) {
        if (!next('+')) next('-');
        if (digits() == 0) {
            Fail("digits expected in a number's exponent");
            return false;
        }
    }
    return true;
}

// A string at the opening quote, decoded into text_.
bool TJsonReader::ReadString()
{
    text_.clear();
    input_.Skip(1);
    while (true) {
        if (!input_.Have(1)) {
            Fail("a string is not closed");
            return false;
        }
        const auto c = static_cast<unsigned char>(input_.Ahead(0));
        if (c == '"') {
            input_.Skip(1);
            return true;
        }
        if (c < 0x20) {
            Fail("a control character inside a string (write it as an escape)");
            return false;
        }
        if (c == '\\') {
            if (!input_.Have(2)) {
                Fail("a string is not closed");
                return false;
            }
            const char e = input_.Ahead(1);
            input_.Skip(2);
            switch (e) {
            case '"':
            case '\\':
            case '/':
                text_.push_back(static_cast<char16_t>(e));
                break;
            case 'b':
                text_.push_back(u'\b');
                break;
            case 'f':
                text_.push_back(u'\f');
                break;
            case 'n':
                text_.push_back(u'\n');
                break;
            case 'r':
                text_.push_back(u'\r');
                break;
            case 't':
                text_.push_back(u'\t');
                break;
            case 'u': {
                if (!input_.Have(4)) {
                    Fail("four hexadecimal digits expected after \\u");
                    return false;
                }
                unsigned unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = HexValue(input_.Ahead(static_cast<std::size_t>(i)));
                    if (digit < 0) {
                        Fail("four hexadecimal digits expected after \\u");
                        return false;
                    }
                    unit = unit << 4 | static_cast<unsigned>(digit);
                }
                input_.Skip(4);
                text_.push_back(static_cast<char16_t>(unit));
                break;
            }
            default:
                Fail("an unknown escape in a string");
                return false;
            }
            continue;
        }
        if (c < 0x80) {
            text_.push_back(static_cast<char16_t>(c));
            input_.Skip(1);
            continue;
        }
        // UTF-8: the shortest form only, no surrogates, nothing above U+10FFFF.
        int extra = 0;
        char32_t code = 0;
        char32_t least = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
            least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
            least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
            least = 0x10000;
        } else {
            Fail("the text is not UTF-8");
            return false;
        }
        if (!input_.Have(static_cast<std::size_t>(extra) + 1)) {
            Fail("the text is not UTF-8");
            return false;
        }
        for (int i = 1; i <= extra; ++i) {
            const auto next = static_cast<unsigned char>(input_.Ahead(static_cast<std::size_t>(i)));
            if ((next & 0xC0) != 0x80) {
                Fail("the text is not UTF-8");
                return false;
            }
            code = code << 6 | (next & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            Fail("the text is not UTF-8");
            return false;
        }
        input_.Skip(static_cast<std::size_t>(extra) + 1);
        if (code >= 0x10000) {
            code -= 0x10000;
            text_.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            text_.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            text_.push_back(static_cast<char16_t>(code));
        }
    }
}

} // namespace patch
