#include "JsonReader.h"

#include "EditValues.h"

#include <algorithm>
#include <utility>

#include <rapidjson/error/error.h>
#include <rapidjson/reader.h>

namespace patch {

namespace {

// UTF-8 as the parser hands it on, to UTF-16. The parser has checked the text's own bytes;
// a \u escape of half a surrogate pair comes as the three bytes that would encode it, and
// becomes that unit, as the escape asked.
void AppendUnits(std::u16string& out, const char* text, std::size_t length)
{
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < length;) {
        const unsigned c = b[i];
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
        for (std::size_t k = 1; k <= extra && i + k < length; ++k) code = code << 6 | (b[i + k] & 0x3F);
        i += extra + 1;
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
}

} // namespace

// The stream the parser reads: the text stream's bytes, the lines counted, and the cap of
// the token being read. At the edit's end, at the cap, and at a NUL byte the parser sees
// '\0', its mark of the end.
class TJsonReader::TInput {
public:
    using Ch = char;

    explicit TInput(TTextStream& input) : input_(input) {}

    Ch Peek() { return !capped_ && input_.Have(1) ? input_.Ahead(0) : '\0'; }
    Ch Take()
    {
        const Ch c = Peek();
        if (c == '\0') return c;
        if (++bytes_ > limit_) {
            capped_ = true;
            return '\0';
        }
        input_.Skip(1);
        ++taken_;
        if (c == '\n') ++line_;
        return c;
    }
    std::size_t Tell() const { return taken_; }
    // Writing in place is not used: the parser copies what it keeps.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

    // A token has ended: the next may take up to limit bytes.
    void NextToken(std::size_t limit)
    {
        bytes_ = 0;
        limit_ = limit;
    }

    void SkipByteOrderMark()
    {
        if (input_.Have(3) && std::string_view(&input_.Ahead(0), 3) == kUtf8ByteOrderMark) input_.Skip(3);
    }

    std::size_t Line() const { return line_; }
    bool Capped() const { return capped_; }
    // Whether the parser stopped at the edit's real end (not at a NUL byte or the cap).
    bool AtEnd() { return !capped_ && !input_.Have(1); }
    // The byte the parser stopped at, if any.
    int Stopped() { return !capped_ && input_.Have(1) ? static_cast<unsigned char>(input_.Ahead(0)) : -1; }

private:
    TTextStream& input_;
    std::size_t taken_ = 0;
    std::size_t line_ = 1;
    std::size_t bytes_ = 0;
    std::size_t limit_ = kTokenSlack;
    bool capped_ = false;
};

// The parser's handler: each token into the reader, then to the sink.
class TJsonReader::THandler {
public:
    THandler(TJsonReader& reader, TSink& sink) : reader_(reader), sink_(sink) {}

    bool Null() { return Hand(Token::Null); }
    bool Bool(bool value) { return Hand(value ? Token::True : Token::False); }
    // Numbers come as their text (kParseNumbersAsStringsFlag); these are never called.
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(std::int64_t) { return false; }
    bool Uint64(std::uint64_t) { return false; }
    bool Double(double) { return false; }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        reader_.number_.assign(text, length);
        // With kParseNanAndInfFlag the parser takes NaN, Inf and Infinity, signed or not,
        // and then a fraction or exponent after them too; only what Python's json module
        // writes is JSON here.
        const std::string_view number = reader_.number_;
        const std::string_view magnitude = number.substr(number.starts_with('-') ? 1 : 0);
        if ((magnitude.starts_with('N') || magnitude.starts_with('I')) && number != "NaN" && number != "Infinity" &&
            number != "-Infinity") {
            reader_.error_ = "a value expected (of the named numbers only NaN, Infinity and -Infinity are taken)";
            return false;
        }
        return Hand(Token::Number);
    }
    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        reader_.text_.clear();
        AppendUnits(reader_.text_, text, length);
        return Hand(Token::String);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        reader_.text_.clear();
        AppendUnits(reader_.text_, text, length);
        return Hand(Token::Name);
    }
    bool StartObject() { return Hand(Token::ObjectStart); }
    bool EndObject(rapidjson::SizeType) { return Hand(Token::ObjectEnd); }
    bool StartArray() { return Hand(Token::ArrayStart); }
    bool EndArray(rapidjson::SizeType) { return Hand(Token::ArrayEnd); }

private:
    bool Hand(Token token)
    {
        // No token holds a line end: where it ends is where it began.
        reader_.line_ = reader_.input_->Line();
        reader_.input_->NextToken(kTokenSlack);
        return sink_.Take(token);
    }

    TJsonReader& reader_;
    TSink& sink_;
};

TJsonReader::TJsonReader(std::string_view text) : own_(std::in_place, text), input_(std::make_unique<TInput>(*own_)) {}

TJsonReader::TJsonReader(TTextStream& input) : input_(std::make_unique<TInput>(input)) {}

TJsonReader::~TJsonReader() = default;

void TJsonReader::LimitNextToken(std::size_t bytes)
{
    input_->NextToken(std::max(bytes, kTokenSlack));
}

bool TJsonReader::Read(TSink& sink)
{
    TInput& input = *input_;
    input.SkipByteOrderMark();
    THandler handler(*this, sink);
    rapidjson::Reader reader;
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag |
                                rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseNanAndInfFlag;
    const rapidjson::ParseResult result = reader.Parse<kFlags>(input, handler);
    if (!result.IsError()) return true;
    line_ = input.Line();
    // The sink stopped, or the handler refused a named number (and said why).
    if (result.Code() == rapidjson::kParseErrorTermination) return false;
    if (input.Capped()) {
        error_ = "a string, number or name runs on far longer than any the file has room for";
        return false;
    }
    const int stopped = input.Stopped();
    switch (result.Code()) {
    case rapidjson::kParseErrorDocumentRootNotSingular:
        error_ = "text after the end of the document";
        break;
    case rapidjson::kParseErrorStringInvalidEncoding:
        error_ = stopped >= 0 && stopped < 0x20 ? "a control character inside a string (write it as an escape)"
                                                : "the text is not UTF-8";
        break;
    case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex:
        error_ = "four hexadecimal digits expected after \\u";
        break;
    case rapidjson::kParseErrorStringUnicodeSurrogateInvalid:
        error_ = "a \\u escape of the first half of a surrogate pair without the second";
        break;
    case rapidjson::kParseErrorStringEscapeInvalid:
        error_ = "an unknown escape in a string";
        break;
    case rapidjson::kParseErrorNumberTooBig:
        error_ = "a number out of a float's range";
        numberTooBig_ = true;
        break;
    case rapidjson::kParseErrorNumberMissFraction:
        error_ = "digits expected after a number's '.'";
        break;
    case rapidjson::kParseErrorNumberMissExponent:
        error_ = "digits expected in a number's exponent";
        break;
    case rapidjson::kParseErrorObjectMissName:
        error_ = "a member's name expected";
        break;
    case rapidjson::kParseErrorObjectMissColon:
        error_ = "':' expected after a member's name";
        break;
    case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket:
        error_ = "',' or '}' expected";
        break;
    case rapidjson::kParseErrorArrayMissCommaOrSquareBracket:
        error_ = "',' or ']' expected";
        break;
    default:
        error_ = "a value expected";
        break;
    }
    // Whatever was expected, the edit ended first.
    if (input.AtEnd())
        error_ = "the document ends early";
    else if (stopped == 0)
        error_ = "a NUL byte, which JSON text never holds";
    return false;
}

} // namespace patch
