#include "JsonReader.h"

#include "EditValues.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include <rapidjson/error/error.h>
#include <rapidjson/reader.h>

namespace patch {

namespace {

// UTF-8 as the parser hands it on, to UTF-16. The input has checked the text's own bytes;
// a \u escape of half a surrogate pair comes as the three bytes that would encode it, and
// becomes that unit, as the escape asked.
void AppendUnits(std::u16string& out, const char* text, std::size_t length)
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
        for (std::size_t k = 1; k <= extra && i + k < length; ++k) code = code << 6 | (b[i + k] & 0x3F);
        i += extra + 1;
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

// The first byte from text on that does not begin a whole, well-formed UTF-8 sequence
// before end (end when all do; see Utf8Sequence); cut says the sequence there runs on
// past end.
const char* WholeUtf8(const char* text, const char* end, bool& cut)
{
    cut = false;
    while (text < end) {
        // Plain ASCII eight bytes at a time: most of any document.
        for (std::uint64_t word; end - text >= 8; text += 8) {
            std::memcpy(&word, text, 8);
            if ((word & 0x8080808080808080u) != 0) break;
        }
        if (text == end) break;
        char32_t code = 0;
        const std::size_t length =
            Utf8Sequence(std::string_view(text, static_cast<std::size_t>(end - text)), code, cut);
        if (length == 0) break;
        text += length;
    }
    return text;
}

} // namespace

// The stream the parser reads: the text stream's bytes, the lines counted, and the cap of
// the token being read. At the edit's end, at the cap, and at a NUL byte the parser sees
// '\0', its mark of the end.
//
// The parser asks for every byte twice or more, so the bytes at hand are read through a
// pointer of its own (cur_ up to stop_, where the block at hand or the token's cap ends),
// and what was taken is handed back to the text stream, with its line breaks counted,
// only when the pointer runs out, a token ends or the line is asked.
class TJsonReader::TInput {
public:
    using Ch = char;

    explicit TInput(TTextStream& input) : input_(input) {}

    Ch Peek() { return cur_ < stop_ ? *cur_ : Refill(); }
    Ch Take()
    {
        if (cur_ >= stop_) {
            if (Refill() == '\0') return '\0';
            if (cur_ == stop_) { // a byte lies ahead, past the token's cap
                capped_ = true;
                return '\0';
            }
        }
        const Ch c = *cur_;
        if (c != '\0') ++cur_;
        return c;
    }
    std::size_t Tell() const { return taken_ + static_cast<std::size_t>(cur_ - base_); }
    // Writing in place is not used: the parser copies what it keeps.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

    // A token has ended: the next may take up to limit bytes from here.
    void NextToken(std::size_t limit)
    {
        tokenStart_ = Tell();
        limit_ = limit;
        stop_ = cur_ + std::min<std::size_t>(limit, static_cast<std::size_t>(checkedEnd_ - cur_));
    }

    void SkipByteOrderMark()
    {
        if (input_.StartsWith(kUtf8ByteOrderMark)) input_.Skip(kUtf8ByteOrderMark.size());
    }

    std::size_t Line()
    {
        CountLines();
        return line_;
    }
    bool Capped() const { return capped_; }
    // Whether the parser stopped at a byte that is not UTF-8.
    bool NotUtf8() const { return notUtf8_; }
    // Whether the parser stopped at the edit's real end (not at a NUL byte or the cap).
    bool AtEnd()
    {
        Commit();
        return !capped_ && !input_.Have(1);
    }
    // The byte the parser stopped at, if any.
    int Stopped()
    {
        Commit();
        return !capped_ && input_.Have(1) ? static_cast<unsigned char>(input_.Ahead(0)) : -1;
    }

private:
    // The line breaks taken since the last count.
    void CountLines()
    {
        line_ += static_cast<std::size_t>(std::count(counted_, cur_, '\n'));
        counted_ = cur_;
    }

    // What the pointer took, handed back to the text stream.
    void Commit()
    {
        CountLines();
        const auto n = static_cast<std::size_t>(cur_ - base_);
        input_.Skip(n);
        taken_ += n;
        base_ = cur_ = stop_ = counted_ = checkedEnd_ = nullptr;
    }

    // The next byte, with the pointer set over the bytes at hand up to the token's cap and
    // up to the first that is not UTF-8; '\0' at the end, once capped, and at a byte that is
    // not UTF-8 (which the parser then takes for the end, and Read for what it is). The
    // byte is shown even when the cap leaves none to take (Take then caps).
    Ch Refill()
    {
        Commit();
        if (capped_ || notUtf8_) return '\0';
        input_.Have(4); // a whole sequence, where the edit holds one
        if (!input_.Have(1)) return '\0';
        base_ = cur_ = counted_ = &input_.Ahead(0);
        const std::size_t ready = input_.Ready();
        // Each byte is checked once, though the pointer is set again whenever it runs out.
        const std::size_t known = std::min(checked_ - std::min(checked_, taken_), ready);
        bool cut = false;
        checkedEnd_ = WholeUtf8(cur_ + known, cur_ + ready, cut);
        checked_ = taken_ + static_cast<std::size_t>(checkedEnd_ - cur_);
        const std::size_t room = limit_ - std::min(limit_, taken_ - tokenStart_);
        stop_ = cur_ + std::min(room, static_cast<std::size_t>(checkedEnd_ - cur_));
        // Not UTF-8, or a sequence cut short by the edit's end (four bytes were asked for).
        if (checkedEnd_ == cur_ && room > 0) {
            notUtf8_ = true;
            return '\0';
        }
        return *cur_;
    }

    TTextStream& input_;
    const char* base_ = nullptr;       // where the bytes not yet handed back begin
    const char* cur_ = nullptr;        // the next byte
    const char* stop_ = nullptr;       // where the pointer must stop
    const char* counted_ = nullptr;    // line breaks counted up to here
    const char* checkedEnd_ = nullptr; // the end of the bytes at hand checked to be UTF-8
    std::size_t taken_ = 0;
    std::size_t checked_ = 0; // bytes known to be UTF-8, counted as taken_ is
    std::size_t line_ = 1;
    std::size_t tokenStart_ = 0; // where the token being read began, counted as taken_ is
    std::size_t limit_ = kTokenSlack;
    bool capped_ = false;
    bool notUtf8_ = false;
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
    // The input checks UTF-8 itself.
    constexpr unsigned kFlags =
        rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseNanAndInfFlag;
    const rapidjson::ParseResult result = reader.Parse<kFlags>(input, handler);
    if (!result.IsError() && !input.NotUtf8()) return true;
    line_ = input.Line();
    // The sink stopped, or the handler refused a named number (and said why).
    if (result.IsError() && result.Code() == rapidjson::kParseErrorTermination) return false;
    if (input.Capped()) {
        error_ = "a string, number or name runs on far longer than any the file has room for";
        return false;
    }
    if (input.NotUtf8()) { // the parser took it for the end: after the document, it is text after it
        error_ = result.IsError() ? "the text is not UTF-8" : "text after the end of the document";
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
        error_ = stopped >= 0 && stopped < 0x20 ? "a control character inside a string (write it as an escape)"
                                                : "an unknown escape in a string";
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
