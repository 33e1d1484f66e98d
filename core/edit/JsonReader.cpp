#include "JsonReader.h"
#include "platform/Encodings.h"

#include "EditValues.h"
#include "common/Common.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace rgdedit {

namespace {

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

// The bytes the parser reads: the text stream's, the lines counted, and the cap of the
// token being read. At the edit's end, at the cap, at a NUL byte and at the first byte that
// does not begin a well-formed UTF-8 sequence, Peek shows '\0', the parser's mark of the end.
//
// The bytes at hand are read through a pointer of its own (cur_ up to stop_, where the block
// at hand, the bytes checked to be UTF-8 or the token's cap end), and what was taken is
// handed back to the text stream only when the pointer runs out or reading ends. Only white
// space between tokens holds a line break (a string refuses one, unescaped), so lines are
// counted there.
class TJsonReader::TInput {
public:
    explicit TInput(TTextStream& input) : input_(input) {}

    char Peek() { return cur_ < stop_ ? *cur_ : Refill(); }
    // The byte taken, or '\0' when none is: at the end, or when the byte ahead lies past
    // the token's cap (which then stops all reading).
    char Take()
    {
        if (cur_ >= stop_) {
            if (Refill() == '\0') return '\0';
            if (cur_ == stop_) { // a byte lies ahead, past the token's cap
                capped_ = true;
                return '\0';
            }
        }
        const char c = *cur_;
        if (c != '\0') ++cur_;
        return c;
    }
    bool Consume(char expected)
    {
        if (Peek() != expected) return false;
        Take();
        return true;
    }

    // Spaces, tabs and line breaks, the lines counted.
    void SkipWhiteSpace()
    {
        while (true) {
            for (; cur_ < stop_; ++cur_) {
                const char c = *cur_;
                if (c == '\n')
                    ++line_;
                else if (c != ' ' && c != '\t' && c != '\r')
                    return;
            }
            const char c = Peek();
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return;
            if (Take() == '\n') ++line_;
        }
    }

    // The bytes from here that a string holds as they are (no quote, backslash or control
    // character), appended to out: most of any string, found eight bytes at a time.
    void TakePlainRun(std::string& out)
    {
        const char* from = cur_;
        const char* at = cur_;
        constexpr std::uint64_t kOnes = 0x0101010101010101u;
        constexpr std::uint64_t kHigh = 0x8080808080808080u;
        // A word's lowest bytes come first only on a little-endian machine; elsewhere the
        // bytes are looked at one by one.
        for (std::uint64_t word; std::endian::native == std::endian::little && stop_ - at >= 8; at += 8) {
            std::memcpy(&word, at, 8);
            // A byte below 0x20, a quote or a backslash sets its high bit here (and maybe
            // bytes after it, which the lowest set bit passes over).
            const std::uint64_t quote = word ^ ('"' * kOnes);
            const std::uint64_t backslash = word ^ ('\\' * kOnes);
            const std::uint64_t special =
                (((word - 0x20 * kOnes) & ~word) | ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash)) &
                kHigh;
            if (special != 0) {
                at += std::countr_zero(special) / 8;
                out.append(from, static_cast<std::size_t>(at - from));
                cur_ = at;
                return;
            }
        }
        for (; at < stop_; ++at) {
            const auto c = static_cast<unsigned char>(*at);
            if (c < 0x20 || c == '"' || c == '\\') break;
        }
        out.append(from, static_cast<std::size_t>(at - from));
        cur_ = at;
    }

    std::size_t Tell() const { return taken_ + static_cast<std::size_t>(cur_ - base_); }
    // The bytes at hand that may be taken as they are: from Here(), Room() of them.
    const char* Here() const { return cur_; }
    std::size_t Room() const { return static_cast<std::size_t>(stop_ - cur_); }
    // Takes the bytes at hand up to at.
    void TakeTo(const char* at) { cur_ = at; }

    // A token has ended: the next may take up to limit bytes from here.
    void NextToken(std::size_t limit)
    {
        tokenStart_ = Tell();
        limit_ = limit;
        stop_ = cur_ + std::min<std::size_t>(limit, static_cast<std::size_t>(checkedEnd_ - cur_));
    }

    // Takes text when the bytes ahead are exactly it and no cap or unchecked byte comes
    // first; the token after it may take up to limit bytes from its last byte on (the
    // ':' that ends it belongs to the next token's bytes).
    bool TakeAhead(std::string_view text, std::size_t limit)
    {
        if (text.empty() || static_cast<std::size_t>(stop_ - cur_) < text.size() ||
            std::memcmp(cur_, text.data(), text.size()) != 0)
            return false;
        cur_ += text.size() - 1;
        NextToken(limit);
        ++cur_;
        return true;
    }

    void SkipByteOrderMark()
    {
        if (input_.StartsWith(kUtf8ByteOrderMark)) input_.Skip(kUtf8ByteOrderMark.size());
    }

    std::size_t Line() const { return line_; }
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
    // What the pointer took, handed back to the text stream.
    void Commit()
    {
        const auto n = static_cast<std::size_t>(cur_ - base_);
        input_.Skip(n);
        taken_ += n;
        base_ = cur_ = stop_ = checkedEnd_ = nullptr;
    }

    // The next byte, with the pointer set over the bytes at hand up to the token's cap and
    // up to the first that is not UTF-8; '\0' at the end, once capped, and at a byte that is
    // not UTF-8 (which the parser then takes for the end, and Read for what it is). The
    // byte is shown even when the cap leaves none to take (Take then caps).
    char Refill()
    {
        Commit();
        if (capped_ || notUtf8_) return '\0';
        input_.Have(4); // a whole sequence, where the edit holds one
        if (!input_.Have(1)) return '\0';
        base_ = cur_ = &input_.Ahead(0);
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
    const char* checkedEnd_ = nullptr; // the end of the bytes at hand checked to be UTF-8
    std::size_t taken_ = 0;
    std::size_t checked_ = 0; // bytes known to be UTF-8, counted as taken_ is
    std::size_t line_ = 1;
    std::size_t tokenStart_ = 0; // where the token being read began, counted as taken_ is
    std::size_t limit_ = kTokenSlack;
    bool capped_ = false;
    bool notUtf8_ = false;
};

// The grammar, read iteratively: the state between tokens and, for each open object or
// array, the state to return to when it closes. Each token goes to the sink as it ends (a
// bracket before it is taken), with the line it stands on.
class TJsonReader::TParser {
public:
    enum class Fault {
        None,
        Stopped, // the sink stopped, or a named number was refused (the reader says why)
        Empty,
        AfterEnd,
        ValueExpected,
        NameExpected,
        ColonExpected,
        CommaOrBraceExpected,
        CommaOrBracketExpected,
        StringUnended, // a string met the end ('\0')
        BadEscape,     // or a control character in a string
        BadHex,
        LoneSurrogate,
        FractionExpected,
        ExponentExpected,
    };

    TParser(TJsonReader& reader, TSink& sink) : reader_(reader), input_(*reader.input_), sink_(sink) {}

    Fault Parse()
    {
        State state = Start;
        input_.SkipWhiteSpace();
        for (char c; (c = input_.Peek()) != '\0';) {
            const State next = Transit(state, kNext[state][KindOf(c)]);
            if (next == Error) {
                if (fault_ == Fault::None) fault_ = FaultAt(state);
                return fault_;
            }
            state = next;
            input_.SkipWhiteSpace();
        }
        if (state != Finish) fault_ = FaultAt(state);
        return fault_;
    }

private:
    enum State : std::uint8_t {
        Start,
        Finish,
        Error,
        ObjectInitial,
        MemberKey,
        KeyValueDelimiter,
        MemberValue,
        MemberDelimiter,
        ObjectFinish,
        ArrayInitial,
        Element,
        ElementDelimiter,
        ArrayFinish,
        Value,
        kStates
    };
    enum Kind : std::uint8_t {
        LeftBracket,
        RightBracket,
        LeftBrace,
        RightBrace,
        Comma,
        Colon,
        Quote,
        FalseStart,
        TrueStart,
        NullStart,
        Other, // a number, or no token at all (the number's reading refuses it)
        kKinds
    };

    static Kind KindOf(char c)
    {
        switch (c) {
        case '[':
            return LeftBracket;
        case ']':
            return RightBracket;
        case '{':
            return LeftBrace;
        case '}':
            return RightBrace;
        case ',':
            return Comma;
        case ':':
            return Colon;
        case '"':
            return Quote;
        case 'f':
            return FalseStart;
        case 't':
            return TrueStart;
        case 'n':
            return NullStart;
        default:
            return Other;
        }
    }

    // The state a token leads to from each state; Error where it may not stand.
    static constexpr State E = Error;
    // A row for each state, a column for each kind of token, in the order above.
    static constexpr State kNext[kStates][kKinds] = {
        {ArrayInitial, E, ObjectInitial, E, E, E, Value, Value, Value, Value, Value}, // Start
        {E, E, E, E, E, E, E, E, E, E, E},                                            // Finish
        {E, E, E, E, E, E, E, E, E, E, E},                                            // Error
        {E, E, E, ObjectFinish, E, E, MemberKey, E, E, E, E},                         // ObjectInitial
        {E, E, E, E, E, KeyValueDelimiter, E, E, E, E, E},                            // MemberKey
        {ArrayInitial, E, ObjectInitial, E, E, E, MemberValue, MemberValue, MemberValue, MemberValue,
         MemberValue},                                              // KeyValueDelimiter
        {E, E, E, ObjectFinish, MemberDelimiter, E, E, E, E, E, E}, // MemberValue
        {E, E, E, ObjectFinish, E, E, MemberKey, E, E, E, E},       // MemberDelimiter
        {E, E, E, E, E, E, E, E, E, E, E},                          // ObjectFinish
        {ArrayInitial, ArrayFinish, ObjectInitial, E, E, E, Element, Element, Element, Element,
         Element},                                                  // ArrayInitial
        {E, ArrayFinish, E, E, ElementDelimiter, E, E, E, E, E, E}, // Element
        {ArrayInitial, ArrayFinish, ObjectInitial, E, E, E, Element, Element, Element, Element,
         Element},                         // ElementDelimiter
        {E, E, E, E, E, E, E, E, E, E, E}, // ArrayFinish
        {E, E, E, E, E, E, E, E, E, E, E}, // Value
    };

    // What was expected in the state where an unexpected token or the end came.
    static Fault FaultAt(State state)
    {
        switch (state) {
        case Start:
            return Fault::Empty;
        case Finish:
            return Fault::AfterEnd;
        case ObjectInitial:
        case MemberDelimiter:
            return Fault::NameExpected;
        case MemberKey:
            return Fault::ColonExpected;
        case MemberValue:
            return Fault::CommaOrBraceExpected;
        case KeyValueDelimiter:
        case ArrayInitial:
        case ElementDelimiter:
            return Fault::ValueExpected;
        default:
            return Fault::CommaOrBracketExpected;
        }
    }

    // Takes the token that leads from one state to the next; Error with fault_ set, or left
    // for FaultAt, when it cannot.
    State Transit(State from, State to)
    {
        switch (to) {
        case Error:
            return Error;
        case ObjectInitial:
        case ArrayInitial: {
            // The state to return to once it closes.
            State back = from;
            if (from == ArrayInitial || from == ElementDelimiter)
                back = Element;
            else if (from == KeyValueDelimiter)
                back = MemberValue;
            open_.push_back(back);
            reader_.membersTaken_ = false;
            if (!Hand(to == ObjectInitial ? Token::ObjectStart : Token::ArrayStart)) return Stop();
            // The sink took the '{' and the members up to a value (TakeMembersAhead).
            if (reader_.membersTaken_ && to == ObjectInitial) return KeyValueDelimiter;
            input_.Take();
            return to;
        }
        case MemberKey:
            return String(true) ? to : Error;
        case KeyValueDelimiter:
        case MemberDelimiter:
        case ElementDelimiter:
            input_.Take();
            return to;
        case MemberValue:
        case Element:
            return ScalarValue() ? to : Error;
        case ObjectFinish:
        case ArrayFinish: {
            if (from == MemberDelimiter || from == ElementDelimiter) { // a comma before the end
                fault_ = from == MemberDelimiter ? Fault::NameExpected : Fault::ValueExpected;
                return Error;
            }
            State back = open_.back();
            open_.pop_back();
            if (back == Start) back = Finish;
            if (!Hand(to == ObjectFinish ? Token::ObjectEnd : Token::ArrayEnd)) return Stop();
            input_.Take();
            return back;
        }
        default: // Value: a document of one scalar
            return ScalarValue() ? Finish : Error;
        }
    }

    State Stop()
    {
        fault_ = Fault::Stopped;
        return Error;
    }

    bool Fail(Fault fault)
    {
        fault_ = fault;
        return false;
    }

    // The token to the sink, with the line it stands on; the next token's cap starts here.
    bool Hand(Token token)
    {
        reader_.line_ = input_.Line();
        input_.NextToken(kTokenSlack);
        return sink_.Take(token);
    }

    bool ScalarValue()
    {
        switch (input_.Peek()) {
        case 'n':
            return Literal("null", Token::Null);
        case 't':
            return Literal("true", Token::True);
        case 'f':
            return Literal("false", Token::False);
        case '"':
            return String(false);
        default:
            return Number();
        }
    }

    bool Literal(std::string_view word, Token token)
    {
        input_.Take();
        for (const char c : word.substr(1))
            if (!input_.Consume(c)) return Fail(Fault::ValueExpected);
        return Hand(token) || Fail(Fault::Stopped);
    }

    static int HexDigit(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    }

    // The four digits after \u.
    bool Hex4(unsigned& unit)
    {
        unit = 0;
        for (int k = 0; k < 4; ++k) {
            const int digit = HexDigit(input_.Peek());
            if (digit < 0) return Fail(Fault::BadHex);
            unit = unit << 4 | static_cast<unsigned>(digit);
            input_.Take();
        }
        return true;
    }

    // The byte an escape other than \u stands for, or 0.
    static char Escaped(char c)
    {
        switch (c) {
        case '"':
            return '"';
        case '\\':
            return '\\';
        case '/':
            return '/';
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        default:
            return 0;
        }
    }

    // A string from its opening quote, its text into the reader.
    bool String(bool name)
    {
        std::string& out = reader_.bytes_;
        out.clear();
        input_.Take(); // the opening quote
        while (true) {
            input_.TakePlainRun(out);
            const char c = input_.Peek();
            if (c == '\\') {
                input_.Take();
                const char e = input_.Peek();
                if (const char byte = Escaped(e); byte != 0) {
                    input_.Take();
                    out.push_back(byte);
                } else if (e == 'u') {
                    input_.Take();
                    unsigned code = 0;
                    if (!Hex4(code)) return false;
                    if (code >= 0xD800 && code <= 0xDBFF) { // the second half must follow
                        unsigned low = 0;
                        if (!input_.Consume('\\') || !input_.Consume('u')) return Fail(Fault::LoneSurrogate);
                        if (!Hex4(low)) return false;
                        if (low < 0xDC00 || low > 0xDFFF) return Fail(Fault::LoneSurrogate);
                        code = ((code - 0xD800) << 10 | (low - 0xDC00)) + 0x10000;
                    }
                    AppendUtf8(out, code);
                } else {
                    return Fail(Fault::BadEscape);
                }
            } else if (c == '"') {
                input_.Take();
                break;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                return Fail(c == '\0' ? Fault::StringUnended : Fault::BadEscape);
            } else {
                out.push_back(input_.Take()); // a byte past the block at hand
            }
        }
        reader_.widened_ = false;
        return Hand(name ? Token::Name : Token::String) || Fail(Fault::Stopped);
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // The bytes of a number, kept as its text as they are taken. The byte ahead is kept
    // even when the cap leaves it untaken (the number then ends there, and reading with it).
    class TStreamDigits {
    public:
        TStreamDigits(TInput& input, std::string& text) : input_(input), text_(text) { text_.clear(); }
        char Peek() { return input_.Peek(); }
        char Take()
        {
            const char c = input_.Peek();
            text_.push_back(c);
            input_.Take();
            return c;
        }
        void Done() {}

    private:
        TInput& input_;
        std::string& text_;
    };

    // The same over the bytes at hand, for a number that ends before them (nearly every one):
    // each byte is taken as it is, and the text is the bytes taken.
    class TRunDigits {
    public:
        TRunDigits(TInput& input, std::string& text) : input_(input), text_(text), from_(input.Here()), at_(from_) {}
        char Peek() const { return *at_; }
        char Take() { return *at_++; }
        void Done()
        {
            text_.assign(from_, static_cast<std::size_t>(at_ - from_));
            input_.TakeTo(at_);
        }

    private:
        TInput& input_;
        std::string& text_;
        const char* from_;
        const char* at_;
    };

    // Whether a byte may stand in a number, a named one included: a table, as every byte of
    // every number is looked up.
    static bool InNumber(char c)
    {
        static constexpr auto kTable = [] {
            std::array<bool, 256> table{};
            for (const char n : std::string_view("0123456789-+.eENaInfity"))
                table[static_cast<unsigned char>(n)] = true;
            return table;
        }();
        return kTable[static_cast<unsigned char>(c)];
    }

    bool Number()
    {
        // Read over the bytes at hand when a byte that no number holds comes before their
        // end: then no byte the number's reading looks at lies past the block or the cap.
        const char* at = input_.Here();
        const char* end = at + input_.Room();
        while (at < end && InNumber(*at)) ++at;
        if (at < end) {
            TRunDigits digits(input_, reader_.number_);
            return Number(digits);
        }
        TStreamDigits digits(input_, reader_.number_);
        return Number(digits);
    }

    template <class Digits> static bool Consume(Digits& in, char expected)
    {
        if (in.Peek() != expected) return false;
        in.Take();
        return true;
    }

    // A number, as its text: JSON's grammar only. Its value is the edit reader's to work
    // out, by the one conversion every float's text goes through, so that no number is
    // judged here (a zero with any exponent is zero, a long whole part with a small exponent
    // is in range).
    template <class Digits> bool Number(Digits& in)
    {
        const bool done = NumberText(in);
        in.Done();
        if (!done) return false;
        // Cut off at its cap, a number is no number: Read says it runs on too long.
        if (input_.Capped()) return Fail(Fault::ValueExpected);
        // The grammar above takes NaN, Inf and Infinity, signed or not, and then a fraction
        // or exponent after them too; only what Python's json module writes is JSON here.
        const std::string& text = reader_.number_;
        if (named_ && text != "NaN" && text != "Infinity" && text != "-Infinity") {
            reader_.error_ = "a value expected (of the named numbers only NaN, Infinity and -Infinity are taken)";
            return Fail(Fault::Stopped);
        }
        return Hand(Token::Number) || Fail(Fault::Stopped);
    }

    template <class Digits> bool NumberText(Digits& in)
    {
        Consume(in, '-');
        named_ = false;
        const char first = in.Peek();
        if (first == '0') {
            in.Take();
        } else if (first >= '1' && first <= '9') {
            while (IsDigit(in.Peek())) in.Take();
        } else if (first == 'I' || first == 'N') {
            named_ = true;
            if (Consume(in, 'N') && Consume(in, 'a') && Consume(in, 'N')) {
            } else if (Consume(in, 'I') && Consume(in, 'n') && Consume(in, 'f')) {
                if (in.Peek() == 'i' &&
                    !(Consume(in, 'i') && Consume(in, 'n') && Consume(in, 'i') && Consume(in, 't') && Consume(in, 'y')))
                    return Fail(Fault::ValueExpected);
            } else {
                return Fail(Fault::ValueExpected);
            }
        } else {
            return Fail(Fault::ValueExpected);
        }
        if (Consume(in, '.')) {
            if (!IsDigit(in.Peek())) return Fail(Fault::FractionExpected);
            while (IsDigit(in.Peek())) in.Take();
        }
        if (Consume(in, 'e') || Consume(in, 'E')) {
            if (!Consume(in, '+')) Consume(in, '-');
            if (!IsDigit(in.Peek())) return Fail(Fault::ExponentExpected);
            while (IsDigit(in.Peek())) in.Take();
        }
        return true;
    }

    TJsonReader& reader_;
    TInput& input_;
    TSink& sink_;
    std::vector<State> open_; // for each open object or array, the state after it
    Fault fault_ = Fault::None;
    bool named_ = false; // the number being read is NaN or an infinity
};

TJsonReader::TJsonReader(std::string_view text) : own_(std::in_place, text), input_(std::make_unique<TInput>(*own_)) {}

TJsonReader::TJsonReader(TTextStream& input) : input_(std::make_unique<TInput>(input)) {}

TJsonReader::~TJsonReader() = default;

const std::u16string& TJsonReader::Text() const
{
    if (!widened_) {
        text_.clear();
        AppendUtf16(text_, bytes_.data(), bytes_.size());
        widened_ = true;
    }
    return text_;
}

void TJsonReader::LimitNextToken(std::size_t bytes)
{
    input_->NextToken(std::max(bytes, kTokenSlack));
}

bool TJsonReader::TakeMembersAhead(std::string_view members, std::size_t valueLimit)
{
    // A token's bytes lie within its cap whenever the whole text lies within the first's.
    if (members.size() > kTokenSlack || !members.starts_with('{') || !members.ends_with(':')) return false;
    membersTaken_ = input_->TakeAhead(members, std::max(valueLimit, kTokenSlack));
    return membersTaken_;
}

bool TJsonReader::Read(TSink& sink)
{
    using Fault = TParser::Fault;
    TInput& input = *input_;
    input.SkipByteOrderMark();
    const Fault fault = TParser(*this, sink).Parse();
    // The parser takes a NUL byte for the end: after a whole document, that and whatever
    // follows it are text after the end, as any other text there.
    if (fault == Fault::None && !input.NotUtf8() && input.AtEnd()) return true;
    line_ = input.Line();
    // The sink stopped, or a named number was refused (and why was said).
    if (fault == Fault::Stopped) return false;
    if (input.Capped()) {
        error_ = "a string, number or name runs on far longer than any the file has room for";
        return false;
    }
    if (input.NotUtf8() || fault == Fault::None) { // taken for the end: after the document, it is text after it
        error_ = fault != Fault::None ? "the text is not UTF-8" : "text after the end of the document";
        return false;
    }
    const int stopped = input.Stopped();
    switch (fault) {
    case Fault::AfterEnd:
        error_ = "text after the end of the document";
        break;
    case Fault::BadHex:
        error_ = "four hexadecimal digits expected after \\u";
        break;
    case Fault::LoneSurrogate:
        error_ = "a \\u escape of the first half of a surrogate pair without the second";
        break;
    case Fault::BadEscape:
        error_ = stopped >= 0 && stopped < 0x20 ? "a control character inside a string (write it as an escape)"
                                                : "an unknown escape in a string";
        break;
    case Fault::FractionExpected:
        error_ = "digits expected after a number's '.'";
        break;
    case Fault::ExponentExpected:
        error_ = "digits expected in a number's exponent";
        break;
    case Fault::NameExpected:
        error_ = "a member's name expected";
        break;
    case Fault::ColonExpected:
        error_ = "':' expected after a member's name";
        break;
    case Fault::CommaOrBraceExpected:
        error_ = "',' or '}' expected";
        break;
    case Fault::CommaOrBracketExpected:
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

} // namespace rgdedit
