// The readers of an edit: the JSON tokens, the listing's lines, and the values as typed.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "EditValues.h"
#include "JsonReader.h"

namespace {

using rgdedit::TJsonReader;
using Token = TJsonReader::Token;

// Keeps every token, and the line each began on.
struct TTokens : rgdedit::TJsonReader::TSink {
    // Stores a reference to the reader, so the reader must be built first and outlive the sink;
    // Read is then handed the sink that points back at it.
    explicit TTokens(const TJsonReader& reader) : reader(reader) {}
    bool Take(Token token) override
    {
        tokens.push_back(token);
        // The line has to be asked for during the call: Line() takes no token, so it can tell just
        // where the reader stands now, and the two vectors grow together so that lines[i] belongs
        // to tokens[i].
        lines.push_back(reader.Line());
        return true;
    }
    const TJsonReader& reader;
    std::vector<Token> tokens;
    std::vector<std::size_t> lines;
};

// Reads a whole document: its tokens, or none when it is not JSON.
std::optional<std::vector<Token>> Tokens(std::string_view text, std::string* error = nullptr)
{
    TJsonReader reader(text);
    TTokens tokens(reader);
    // Tokens taken before an error are dropped with the sink, so a caller never sees half a
    // document. The error text is copied out because the reader ends with this function.
    if (!reader.Read(tokens)) {
        if (error != nullptr) *error = reader.Error();
        return std::nullopt;
    }
    return tokens.tokens;
}

TEST(PatchJsonReader, GrammarAndStrings)
{
    using T = Token;
    // A name and a string value are different tokens, and commas, colons and white space give
    // none: this text makes 14 tokens, the last two closing the inner and then the outer object.
    EXPECT_EQ(*Tokens(" {\"a\" : [1, -0.5e+3, true, false, null, \"x\"], \"b\":{}} \n"),
              (std::vector<T>{T::ObjectStart, T::Name, T::ArrayStart, T::Number, T::Number, T::True, T::False, T::Null,
                              T::String, T::ArrayEnd, T::Name, T::ObjectStart, T::ObjectEnd, T::ObjectEnd}));
    TJsonReader reader("\"a\\u00e9\\ud83d\\ude00\xC3\xA9\xF0\x9F\x98\x80\\n\\\"\"");
    TTokens one(reader);
    ASSERT_TRUE(reader.Read(one));
    EXPECT_EQ(one.tokens, std::vector<T>{T::String});
    EXPECT_EQ(reader.Text(), u"a\u00e9\U0001F600\u00e9\U0001F600\n\"");
    TJsonReader lines("{\n\"a\":\n\n1}");
    TTokens withLines(lines);
    ASSERT_TRUE(lines.Read(withLines));
    EXPECT_EQ(withLines.lines, (std::vector<std::size_t>{1, 2, 4, 4}));

    // In order: unfinished documents and misplaced commas, broken numbers, broken strings, bytes
    // that are not UTF-8 (an overlong form, a surrogate, a code point past U+10FFFF, a lead byte
    // alone), text after the document, near misses of the number names, and brackets that do not
    // match. The long texts are refused for missing closers, not for depth: the last one lacks a
    // single bracket out of a million.
    const std::vector<std::string> bad{
        "",
        "{",
        "[1,]",
        "{\"a\":1,}",
        "{\"a\" 1}",
        "{1:2}",
        "[01]",
        "[1.]",
        "[.5]",
        "[1e]",
        "[-]",
        "[+1]",
        "[tru]",
        "[\"a]",
        "[\"\\x\"]",
        "[\"\\u12\"]",
        "[\"\t\"]",
        "[\"\xC0\xAF\"]",
        "[\"\xED\xA0\x80\"]",
        "[\"\xF4\x90\x80\x80\"]",
        "[\"\xE9\"]",
        "{} {}",
        "[nan]",
        "[Inf]",
        "[-Inf]",
        "[-NaN]",
        "[NaN.5]",
        "[Infinity.0]",
        "[Infe3]",
        "[NaN1]",
        "[Infinit]",
        "[1]]",
        "]",
        "{\"a\":1]",
        std::string(2000000, '['),
        std::string(2000000, '{'),
        std::string(1000000, '[') + std::string(999999, ']'),
    };
    for (const std::string& text : bad) {
        // Cut to 20 characters, since the deep texts run to two million and would flood a failure
        // message.
        SCOPED_TRACE(text.substr(0, 20));
        std::string error;
        EXPECT_FALSE(Tokens(text, &error));
        EXPECT_FALSE(error.empty());
    }
    // Python's json module writes these for a float's NaN and infinities: numbers, as typed.
    TJsonReader named("[NaN, Infinity,-Infinity]");
    // Copies each number's text while its token is the current one; other tokens, such as the
    // array's brackets, pass without a trace.
    struct TNumbers : TJsonReader::TSink {
        explicit TNumbers(const TJsonReader& reader) : reader(reader) {}
        bool Take(Token token) override
        {
            if (token == Token::Number) texts.emplace_back(reader.NumberText());
            return true;
        }
        const TJsonReader& reader;
        std::vector<std::string> texts;
    } numbers(named);
    ASSERT_TRUE(named.Read(numbers)) << named.Error();
    // The minus belongs to the number's text, and the space before the second element does not.
    EXPECT_EQ(numbers.texts, (std::vector<std::string>{"NaN", "Infinity", "-Infinity"}));
    // Deep but whole: read to the end without recursing.
    EXPECT_EQ(Tokens(std::string(1000000, '[') + std::string(1000000, ']'))->size(), 2000000u);
}

TEST(PatchValues, FloatsAsTyped)
{
    struct Case {
        const char* text;
        // Bits are compared instead of floats because -0.0 equals 0.0 and a NaN does not equal
        // itself. No value means the text must be refused.
        std::optional<std::uint32_t> bits;
    };
    // A listing allows more than JSON in places (a leading plus, a point with digits on one side)
    // and less in others: infinities and NaN need a sign and capitals, so INF and inf are both
    // refused. Example of the bits: 3.25 is 1.625 times 2, which gives the exponent field 128 and
    // the fraction 0x500000, together 0x40500000.
    const std::vector<Case> listing{
        {"3.25", 0x40500000u},      {"3.250000", 0x40500000u},
        {"+3.25", 0x40500000u},     {"-3.25", 0xC0500000u},
        {"325e-2", 0x40500000u},    {"0.1", 0x3DCCCCCDu},
        {"-0.000000", 0x80000000u}, {"1.", 0x3F800000u},
        {".5", 0x3F000000u},        {"+INF", 0x7F800000u},
        {"-INF", 0xFF800000u},      {"+NAN", 0x7FC00000u},
        {"-NAN", 0xFFC00000u},      {"340282346638528859811704183484516925440.000000", 0x7F7FFFFFu},
        {"16777217", 0x4B800000u}, // the nearest float, ties to even
        {"", std::nullopt},         {"abc", std::nullopt},
        {"1,5", std::nullopt},      {"1.5 ", std::nullopt},
        {" 1.5", std::nullopt},     {"inf", std::nullopt},
        {"INF", std::nullopt},      {"0x10", std::nullopt},
        {"1e", std::nullopt},       {"--1", std::nullopt},
        {".", std::nullopt},
    };
    for (const Case& c : listing) {
        SCOPED_TRACE(c.text);
        std::string why;
        // The whole text must be the number: "1.5 " is refused here, although an edit's line may
        // have spaces after its number, so those are for the caller to deal with.
        EXPECT_EQ(rgdedit::ParseListingFloat(c.text, why), c.bits);
        if (!c.bits) {
            EXPECT_FALSE(why.empty());
        }
    }
    // Bad grammar is left to the reader's test above; these are texts the reader passes as
    // numbers, with JSON's own names for NaN and the infinities.
    const std::vector<Case> json{{"2.5", 0x40200000u},   {"-0.0", 0x80000000u},     {"5", 0x40A00000u},
                                 {"NaN", 0x7FC00000u},   {"Infinity", 0x7F800000u}, {"-Infinity", 0xFF800000u},
                                 {"1e500", std::nullopt}};
    for (const Case& c : json) {
        SCOPED_TRACE(c.text);
        std::string why;
        EXPECT_EQ(rgdedit::ParseJsonFloat(c.text, why), c.bits);
    }
}

// Short texts as edits mostly hold them (a few digits, a point anywhere, zeros before and
// after): both forms give the nearest float, as std::from_chars finds it, across the
// edges where a float stops being exact (2^24, ten places).
TEST(PatchValues, ShortFloatsAreTheNearest)
{
    // Several of these lie exactly half way between two floats and go to the even one: 16777217 to
    // 16777216, 16777215.5 to 16777216, and 8388608.5 to 8388608. The two small ones have ten and
    // eleven places.
    std::vector<std::string> texts{"16777216",      "16777217",   "16777215.5",   "1677721.6",     "0.0000000001",
                                   "0.00000000001", "9999999999", "0.1000000000", "00000000001.5", "1.500000000000000",
                                   "100.500000",    "0.0",        "0.",           "123456.789062", "8388608.5"};
    // A fixed start value and plain unsigned arithmetic, which wraps at 2^64, give the same texts
    // on each run, so a failure can be repeated.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    const auto next = [&state](std::uint64_t below) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        // The high bits are used because the low bits of such a generator repeat after short
        // periods.
        return (state >> 33) % below;
    };
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        // One to eleven digits, so texts fall on both sides of 2^24 and of ten places.
        const std::size_t digits = 1 + next(11);
        for (std::size_t k = 0; k < digits; ++k) text += static_cast<char>('0' + next(10));
        // Three texts in four get a point at any place, both ends included: 123 can become .123,
        // 1.23 or 123. with nothing after it.
        if (next(4) != 0) text.insert(next(digits + 1), ".");
        // Up to three zeros more. Without a point they multiply the value, as 12 to 1200, but 14
        // digits at most stay far inside a float's range.
        if (next(4) == 0) text.append(next(4), '0');
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        for (const bool negative : {false, true}) {
            float nearest = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), nearest);
            ASSERT_TRUE(error == std::errc{} && end == text.data() + text.size()) << text;
            // The sign is put on as a bit and not parsed, so a typed -0.0 is expected as
            // 0x80000000.
            const std::uint32_t bits = std::bit_cast<std::uint32_t>(nearest) | (negative ? 0x80000000u : 0u);
            const std::string typed = (negative ? "-" : "") + text;
            std::string why;
            ASSERT_EQ(rgdedit::ParseListingFloat(typed, why), bits) << typed;
            // JSON has no point without digits on both sides.
            if (!text.starts_with('.') && !text.ends_with('.')) {
                // Texts with zeros in front, such as 00000000001.5, are tried here too: the reader
                // refuses them as JSON, but the value parser rounds them like the rest.
                ASSERT_EQ(rgdedit::ParseJsonFloat(typed, why), bits) << typed;
            }
        }
    }
}

// Both forms round a text to its nearest float alike, down to the subnormals and zero, and
// refuse a text beyond the largest float rather than make it an infinity.
TEST(PatchValues, FloatsAtTheEndsOfTheRange)
{
    struct Case {
        std::string text;
        std::optional<std::uint32_t> bits; // none: beyond the range
    };
    // Both ends turn on half a step. The lower edge is 2^-150, half the least subnormal; the upper
    // is 2^128 - 2^103, half way from the largest float to 2^128. Between them the bits count
    // steps of 2^-149: 1e-42 is about 713.6 of them, so 714, or 0x2CA. A zero stays zero whatever
    // its exponent, and 0.00001e44 is 1e39, so neither the exponent nor the digits alone can
    // decide.
    const std::vector<Case> cases{
        {"1e-50", 0x00000000u},
        {"-1e-50", 0x80000000u},
        {"0." + std::string(60, '0') + "1", 0x00000000u},
        {"1e-99999999999999999999", 0x00000000u}, // an exponent of any length
        {"-0e99999", 0x80000000u},
        {"7.00649232162408535e-46", 0x00000000u}, // just below half the least float
        {"7.00649232162408536e-46", 0x00000001u}, // just above
        {"1e-45", 0x00000001u},
        {"-1.4e-45", 0x80000001u},
        {"1e-42", 0x000002CAu},
        {"1e-40", 0x000116C2u},
        {"1.1754942e-38", 0x007FFFFFu}, // the largest subnormal
        {"1.17549435e-38", 0x00800000u},
        {"3.4028235677973366e38", 0x7F7FFFFFu}, // just below half way to the next power of two
        {"-3.4028235e38", 0xFF7FFFFFu},
        {"3.4028235677973367e38", std::nullopt},
        {"1e39", std::nullopt},
        {"-1e39", std::nullopt},
        {"0.00001e44", std::nullopt},
        {"1" + std::string(40, '0'), std::nullopt},
        {"1e99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string listingWhy;
        std::string jsonWhy;
        EXPECT_EQ(rgdedit::ParseListingFloat(c.text, listingWhy), c.bits);
        EXPECT_EQ(rgdedit::ParseJsonFloat(c.text, jsonWhy), c.bits);
        if (!c.bits) {
            EXPECT_EQ(listingWhy, rgdedit::BeyondFloatRange(rgdedit::TEditFormat::Listing));
            EXPECT_EQ(jsonWhy, rgdedit::BeyondFloatRange(rgdedit::TEditFormat::Json));
        }
    }
    // Each refusal must name the spelling of infinity that its own format accepts, since that is
    // what the user can type instead.
    EXPECT_NE(rgdedit::BeyondFloatRange(rgdedit::TEditFormat::Listing).find("+INF"), std::string_view::npos);
    EXPECT_NE(rgdedit::BeyondFloatRange(rgdedit::TEditFormat::Json).find("Infinity"), std::string_view::npos);
}

TEST(PatchValues, LinesFormatAndText)
{
    using V = std::vector<std::string_view>;
    EXPECT_EQ(rgdedit::SplitLines("a\r\nb"), (V{"a", "b"}));
    EXPECT_EQ(rgdedit::SplitLines("a\r\nb\r\n"), (V{"a", "b"}));         // one final line end is no line
    EXPECT_EQ(rgdedit::SplitLines("a\r\nb\r\n\r\n"), (V{"a", "b", ""})); // two are
    EXPECT_EQ(rgdedit::SplitLines("a\rb\nc"), (V{"a\rb\nc"}));           // CR or LF alone belong to the line
    // White space and a UTF-8 byte order mark are passed over, and then a brace alone decides:
    // anything else, an empty text included, counts as a listing.
    for (const auto& [text, json] : std::vector<std::pair<std::string, bool>>{{"{}", true},
                                                                              {" \r\n\t{", true},
                                                                              {"\xEF\xBB\xBF{", true},
                                                                              {"-- ***Header start***", false},
                                                                              {"", false},
                                                                              {"x{", false}}) {
        EXPECT_EQ(rgdedit::DetectFormat(text) == rgdedit::TEditFormat::Json, json) << text;
    }
    std::string why;
    // The code page assigns no character to byte 0x81; it is paired with U+0081 both ways, so such
    // a byte survives the trip out and back.
    EXPECT_EQ(ToCp1252(u"Caf\u00e9 \u20ac\u0081", why), std::optional<std::string>("Caf\xE9 \x80\x81"));
    EXPECT_FALSE(ToCp1252(u"\u4e00", why));
    EXPECT_NE(why.find("U+4E00"), std::string::npos);
    EXPECT_EQ(FromCp1252("Caf\xE9 \x80\x81"), u"Caf\u00e9 \u20ac\u0081");
    for (const auto& [utf8, cp1252] : std::vector<std::pair<std::string, std::optional<std::string>>>{
             {"Caf\xC3\xA9 \xE2\x82\xAC\xC2\x81\xC2\x9D\xC5\xB8\xC3\xBF", "Caf\xE9 \x80\x81\x9D\x9F\xFF"},
             {"plain", "plain"},
             {"", ""},
             {"\xE0\x9F\xBF", std::nullopt},     // overlong
             {"\xF0\x8F\xBF\xBF", std::nullopt}, // overlong
             {"\xC3", std::nullopt},             // cut short
             {"\xC3\xC3\xA9", std::nullopt},     // a lead where a continuation belongs
             {"\xA9", std::nullopt},             // a continuation alone
             {"\xE0\xA0\x80", std::nullopt},     // U+0800: UTF-8, but not in the code page
         }) {
        // A copy, because the conversion rewrites its argument in place. After a refusal the text
        // is not looked at, so nothing here fixes what it then holds.
        std::string text = utf8;
        const bool ok = Utf8ToCp1252(text, why);
        EXPECT_EQ(ok, cp1252.has_value()) << utf8;
        if (ok) {
            EXPECT_EQ(text, *cp1252) << utf8;
        }
    }
    // Surrogates without a partner become U+FFFD and a whole pair stays. The literals are split
    // because a hex escape takes all hex digits that follow, and b would be read as one more.
    EXPECT_EQ(rgdedit::AsJsonShowsIt(u"a\xD800"
                                     u"b\xD83D\xDE00\xDC00"),
              u"a\xFFFD"
              u"b\xD83D\xDE00\xFFFD");
}

} // namespace
