// The text listing: the worked example byte for byte, the header block, every value
// format, names and their absence, statuses.

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "GameDataFixture.h"
#include "gamedata/RgdText.h"
#include "platform/CodePage.h"

namespace {

using namespace gdtest;
using rgdwriter::File;
using rgdwriter::Table;

// The worked example's whole listing. Indexes 0 to 15 are the header block and 16 to 21 the
// entries, and later tests slice the vector at 16 and 17, so a line added or moved here shifts
// those slices too. The HDL count is hexadecimal: 0000000D is 13, the number of HDR lines under
// it. The table's reference text stands inside its opening line and gets no line of its own.
const std::vector<std::string> kExampleListing{
    "-- ***Header start***",
    "\t-- HDL 0000000D # Number of entries below",
    "\t-- HDR 0x696C6552",
    "\t-- HDR 0x68432063",
    "\t-- HDR 0x796B6E75",
    "\t-- HDR 0x00000000",
    "\t-- HDR 0x00000000",
    "\t-- HDR 0x00000000",
    "\t-- HDR 0x41544144",
    "\t-- HDR 0x44474541",
    "\t-- HDR 0x00000000",
    "\t-- HDR 0x00000000",
    "\t-- HDR 0x00000000",
    "\t-- HDR 0x00000000",
    "\t-- HDR 0x00000000",
    "-- ***Header end***",
    "GameData[\"speed\"] = 2.500000",
    "GameData[\"weapon\"] = Reference([[shared/base]])",
    "GameData[\"weapon\"][\"name\"] = \"Rifle\"",
    "GameData[\"weapon\"][\"0x00000044\"] = true",
    "GameData[\"weapon\"][\"title\"] = Gun",
    "GameData[\"armed\"] = false",
};

TEST(RgdListing, WorkedExampleByteForByte)
{
    // One tree goes to two sinks and to the size count, so a difference between them shows up here
    // and not only in a saved file.
    Loaded loaded(File(ExampleRoot()), kExampleNames);
    ASSERT_EQ(loaded.status, rcOk);
    TStringList lines;
    EXPECT_EQ(ListToStrings(loaded.File(), &lines), rcOk);
    EXPECT_EQ(lines.lines, kExampleListing);

    // The same through the joined text a saved file is made of.
    TJoinedText joined;
    EXPECT_EQ(ListToStrings(loaded.File(), &joined), rcOk);
    std::string expected;
    // The break goes before each line but the first, so the expected text has CR LF between lines
    // and none after the last.
    for (const auto& line : kExampleListing) expected += (expected.empty() ? "" : "\r\n") + line;
    EXPECT_EQ(joined.text, expected);

    // The size is worked out from the tree, so it has to agree with both sinks: 22 lines, and the
    // bytes of the joined text with its 21 two-byte breaks.
    const TListingSize size = ListingSize(loaded.File());
    EXPECT_EQ(size.lines, kExampleListing.size());
    EXPECT_EQ(size.bytes, expected.size());
}

TEST(RgdListing, WithoutDictionaryEveryNameIsNull)
{
    // Without names the whole path gives way to "(null)", for nested entries as well, so a line no
    // longer tells its table. The reference text is still found, because it is recognised by its
    // key's hash and not by a name.
    Loaded loaded(File(ExampleRoot()));
    ASSERT_EQ(loaded.status, rcOk);
    EXPECT_EQ(loaded.Body(), (std::vector<std::string>{
                                 "(null) = 2.500000",
                                 "(null) = Reference([[shared/base]])",
                                 "(null) = \"Rifle\"",
                                 "(null) = true",
                                 "(null) = Gun",
                                 "(null) = false",
                             }));
}

TEST(RgdListing, ListingContinuesWhatTheListHolds)
{
    // Listing appends and does not clear the list: one line already there plus the 22 of the
    // example make 23, and the header starts at index 1.
    Loaded loaded(File(ExampleRoot()), kExampleNames);
    TStringList lines;
    lines.Add("before");
    ASSERT_EQ(ListToStrings(loaded.File(), &lines), rcOk);
    ASSERT_EQ(lines.lines.size(), 23u);
    EXPECT_EQ(lines.lines[0], "before");
    EXPECT_EQ(lines.lines[1], kExampleListing[0]);
}

TEST(RgdListing, HeaderWordsAreLittleEndian)
{
    // The header is 13 words and word k is listed at index k + 2, after the opening line and the
    // HDL line. The five words given here are the last five, words 8 to 12, so they land at
    // indexes 10 to 14. The zero after the header is the root table's entry count.
    const std::string bytes =
        rgdwriter::Header("DATAAEGD", {0x12345678, 0x80000001, 0, 0xFFFFFFFF, 0x0000ABCD}) + rgdwriter::U32(0);
    Loaded loaded(bytes);
    ASSERT_EQ(loaded.status, rcOk);
    const auto lines = loaded.Listing();
    ASSERT_EQ(lines.size(), 16u); // an empty root table lists the header only
    EXPECT_EQ(lines[2], "\t-- HDR 0x696C6552");
    EXPECT_EQ(lines[10], "\t-- HDR 0x12345678");
    EXPECT_EQ(lines[11], "\t-- HDR 0x80000001");
    EXPECT_EQ(lines[12], "\t-- HDR 0x00000000");
    EXPECT_EQ(lines[13], "\t-- HDR 0xFFFFFFFF");
    EXPECT_EQ(lines[14], "\t-- HDR 0x0000ABCD");
    EXPECT_EQ(lines[15], "-- ***Header end***");
}

std::uint32_t Bits(float value)
{
    // Copying the bytes keeps the exact pattern, the sign of a zero included, and avoids reading a
    // float through a pointer to another type, which the language does not allow.
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// "%f" of the float widened to double, and the four texts for infinities and NaNs.
TEST(RgdListing, FloatFormats)
{
    // Cases are held as bits because a signalling NaN may turn quiet when it passes through a
    // float, and because a NaN's sign is part of what is listed.
    struct Case {
        std::uint32_t bits;
        const char* text;
    };
    // The tie is a real one: 0.7890625 is 101/128, so 17 integer bits and 7 fraction bits just
    // fill the 24-bit mantissa and the float holds the number exactly. Negative values that round
    // to zero keep their minus sign.
    const Case cases[] = {
        {Bits(2.5f), "2.500000"},
        {Bits(-0.125f), "-0.125000"},
        {Bits(10000000000.0f), "10000000000.000000"},
        {Bits(0.0000001f), "0.000000"},
        {Bits(-0.0000001f), "-0.000000"},
        {Bits(0.0f), "0.000000"},
        {Bits(-0.0f), "-0.000000"},
        {Bits(1.0f / 3.0f), "0.333333"},
        {Bits(0.1f), "0.100000"},
        {Bits(123456.7890625f), "123456.789062"}, // an exact tie rounds to even
        {Bits(0.0000015f), "0.000002"},
        {Bits(16777216.0f), "16777216.000000"},
        {Bits(std::numeric_limits<float>::max()), "340282346638528859811704183484516925440.000000"},
        {Bits(-std::numeric_limits<float>::max()), "-340282346638528859811704183484516925440.000000"},
        {Bits(std::numeric_limits<float>::denorm_min()), "0.000000"},
        {Bits(std::numeric_limits<float>::min()), "0.000000"},
        {0x7F800000, "+INF"},
        {0xFF800000, "-INF"},
        {0x7FC00000, "+NAN"},
        {0xFFC00000, "-NAN"},
        {0x7F800001, "+NAN"}, // signalling
        {0xFFFFFFFF, "-NAN"},
    };
    Table root;
    // All entries share one key. Duplicates are neither merged nor reordered, so line i of the
    // body belongs to case i.
    for (const auto& c : cases) root.Value(0x1, rdtFloat, rgdwriter::U32(c.bits));
    Loaded loaded(File(root));
    ASSERT_EQ(loaded.status, rcOk);
    const auto body = loaded.Body();
    // This has to stop the test on a mismatch, since the loop below indexes the cases by the
    // body's size.
    ASSERT_EQ(body.size(), std::size(cases));
    for (std::size_t i = 0; i < body.size(); ++i)
        EXPECT_EQ(body[i], std::string("(null) = ") + cases[i].text) << std::hex << cases[i].bits;
}

// Every exponent, both signs, the lowest and highest mantissas and a spread of others.
template <class Check> void ForSpreadOfFloats(Check check)
{
    // Exponent field 255 is left out, as it holds only infinities and NaNs; field 0 brings in the
    // zeros and the denormals. That makes 2 * 255 * 600 = 306,000 calls of the check.
    for (std::uint32_t sign = 0; sign < 2; ++sign)
        for (std::uint32_t field = 0; field < 255; ++field)
            for (std::uint32_t k = 0; k < 600; ++k) {
                // k from 0 to 7 gives the lowest fractions, 8 to 15 the highest from 0x7FFFFF down
                // to 0x7FFFF8. The rest are scattered by a product that wraps at 32 bits and keeps
                // its low 23: k = 16 gives 0x779B10. The multiplier is odd, so no two of these k
                // give the same fraction.
                const std::uint32_t fraction = k < 8 ? k : k < 16 ? 0x7FFFFF - (k - 8) : (k * 2654435761u) & 0x7FFFFF;
                // Sign in bit 31, exponent field in bits 23 to 30, fraction below: sign 0, field
                // 127, fraction 0 is 0x3F800000, which is 1.0f.
                check(sign << 31 | field << 23 | fraction);
            }
}

// The listing works the six decimals out itself; they must be what "%f" gives for the
// float widened to double, which std::to_chars gives exactly.
TEST(RgdListing, FloatsMatchTheExactConversionAcrossTheRange)
{
    std::string listed;
    // The longest text, a negative one near the largest float, takes 47 characters: a sign, 39
    // digits, the point and six decimals.
    char expected[64];
    int mismatches = 0;
    ForSpreadOfFloats([&](std::uint32_t bits) {
        float value;
        std::memcpy(&value, &bits, 4);
        // std::to_chars writes no terminating NUL, so the text's length has to come from the
        // returned pointer.
        const auto end =
            std::to_chars(expected, expected + sizeof expected, static_cast<double>(value), std::chars_format::fixed, 6)
                .ptr;
        // AppendFloat adds to what the string holds, so the reused buffer is emptied for each
        // value.
        listed.clear();
        rgdtext::AppendFloat(listed, bits);
        // The counter rises for each mismatch, but only the first ten are printed; the final check
        // still sees the full number.
        if (listed != std::string_view(expected, static_cast<std::size_t>(end - expected)) && mismatches++ < 10)
            ADD_FAILURE() << std::hex << bits << ": " << listed;
    });
    EXPECT_EQ(mismatches, 0);
}

// A float's text is compared with an edited one, and its length known, without writing it:
// the same text, and no other, is its listed text; texts near it (another digit, a digit
// more or less, a leading zero, a sign) are not.
TEST(RgdListing, FloatsComparedWithoutWritingThem)
{
    std::string listed;
    int mismatches = 0;
    // Counts the values that were really compared, so that a FixedFloat refusing too much cannot
    // let the test pass with little checked.
    std::size_t fixedCount = 0;
    const auto fail = [&mismatches](std::uint32_t bits, const std::string& text) {
        if (mismatches++ < 10) ADD_FAILURE() << std::hex << bits << ": " << text;
    };
    ForSpreadOfFloats([&](std::uint32_t bits) {
        listed.clear();
        rgdtext::AppendFloat(listed, bits);
        rgdtext::TFixedFloat fixed;
        // A value is its 24-bit mantissa times 2^(field - 150). At field 189, which is 150 + 39,
        // that is still below 2^63, and field 190 starts at 2^63 exactly. A refusal at field 189
        // or lower is therefore a failure.
        if (!rgdtext::FixedFloat(bits, fixed)) {
            // Only the infinities, the NaNs and the values from 2^63 up have no parts.
            if (((bits >> 23) & 0xFF) != 0xFF && ((bits >> 23) & 0xFF) <= 150 + 39) fail(bits, listed);
            return;
        }
        ++fixedCount;
        if (!rgdtext::ListsAs(listed, fixed) || rgdtext::FixedFloatSize(fixed) != listed.size()) fail(bits, listed);
        // Index of the first digit, past a minus sign if there is one; "-0.000000" has one too.
        const std::size_t sign = listed.starts_with('-') ? 1 : 0;
        std::string other = listed;
        // The result stays a digit and differs from the old one: "2.500000" becomes "2.500001",
        // and a final 9 becomes 8.
        other.back() = other.back() == '9' ? '8' : static_cast<char>(other.back() + 1);
        std::string firstDigit = listed;
        // A leading 9 turns into 1 and not 0, so the changed text keeps a plausible first digit:
        // "2.500000" becomes "3.500000".
        firstDigit[sign] = firstDigit[sign] == '9' ? '1' : static_cast<char>(firstDigit[sign] + 1);
        // Several of these denote the same number, such as "2.5000000" or "+2.500000" for
        // "2.500000". They must still be refused, because the comparison is with the listed text
        // and not with the value.
        const std::string near[] = {
            other,
            firstDigit,
            listed + "0",
            listed.substr(0, listed.size() - 1),
            listed.substr(0, sign) + "0" + listed.substr(sign),
            sign != 0 ? listed.substr(1) : "-" + listed,
            sign != 0 ? "+" + listed.substr(1) : "+" + listed,
            listed + " ",
        };
        for (const std::string& text : near)
            if (rgdtext::ListsAs(text, fixed)) fail(bits, text);
    });
    EXPECT_EQ(mismatches, 0);
    // With 190 exponent fields, two signs and 600 fractions, 228,000 values should have parts, so
    // this floor leaves ample room.
    EXPECT_GT(fixedCount, 100000u);
}

TEST(RgdListing, NumbersDoNotFollowTheLocale)
{
    // Copied into a string, because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
#ifdef _WIN32
    const char* german = "German_Germany.1252"; // the C runtime's name for it there
#else
    const char* german = "de_DE.UTF-8";
#endif
    // A failed setlocale leaves the locale as it was, so the skip has nothing to restore.
    if (std::setlocale(LC_ALL, german) == nullptr) GTEST_SKIP() << german << " is not installed";
    Loaded loaded(File(Table().Float(0x11, 2.5f).Float(0x12, 1234567.0f)), kExampleNames);
    // Listed while the German locale is in force, where printf would write "2,500000". The locale
    // is put back before the comparison, so the tests that follow do not run under it.
    const auto body = loaded.Body();
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(body, (std::vector<std::string>{"GameData[\"speed\"] = 2.500000",
                                              "GameData[\"0x00000012\"] = 1234567.000000"}));
}

TEST(RgdListing, BoolsStringsAndWideStrings)
{
    const std::u16string inside = u"caf\u00E9 \u20AC \u0178";  // all in Windows-1252
    // The last character is a surrogate pair, two 16-bit units, so it lists as two question marks
    // although it is one character.
    const std::u16string outside = u"\u4E2D\u6587 \U0001F600"; // none of it
    Table root;
    // A bool is true if any of its four bytes is non-zero: here only the second byte is set, and
    // further down only the top bit. The string gets its length explicitly because it contains
    // NULs. Strings are listed in quotes with nothing escaped, wide strings without quotes, and a
    // CR LF inside a value does not split its line.
    root.Value(0x1, rdtBool, std::string("\x00\x01\x00\x00", 4))
        .Bool(0x2, 0)
        .Bool(0x3, 0x80000000)
        .String(0x4, "say \"hi\"\\n\tand\r\nmore \xE9\x80\xFF")
        .String(0x5, "")
        .String(0x6, std::string(10000, 'x')) // no line is cut
        .WString(0x7, inside)
        .WString(0x8, outside)
        .WString(0x9, u"")
        .WString(0xA, u"a\"b\tc");
    Loaded loaded(File(root));
    ASSERT_EQ(loaded.status, rcOk);
    const auto body = loaded.Body();
    EXPECT_EQ(body, (std::vector<std::string>{
                        "(null) = true",
                        "(null) = false",
                        "(null) = true",
                        "(null) = \"say \"hi\"\\n\tand\r\nmore \xE9\x80\xFF\"",
                        "(null) = \"\"",
                        "(null) = \"" + std::string(10000, 'x') + "\"",
                        "(null) = caf\xE9 \x80 \x9F",
                        "(null) = ?? ??", // Windows-1252 unit by unit, on every system
                        "(null) = ",
                        "(null) = a\"b\tc",
                    }));
}

TEST(RgdListing, ReferenceLinesAndReferenceTexts)
{
    // Only an 8-bit string under RefKeyHash is a reference text. It appears in the opening line of
    // the table that holds it, which the root lacks, and of two in one table the last one shows.
    // Wide strings, floats and bools under the same key are listed as ordinary entries.
    Table root;
    root.String(RefKeyHash, "root/ref") // shows nowhere
        .Nested(0x10, Table())          // empty: its reference line only
        .Nested(0x11, Table().Float(0x1, 1.0f))
        .Nested(0x12, Table().String(RefKeyHash, "a").String(RefKeyHash, "b\t\"c\""))
        .WString(RefKeyHash, u"wide")
        .Float(RefKeyHash, 1.0f)
        .Bool(RefKeyHash, 1);
    Loaded loaded(File(root), Names{{0x10, "empty"}, {0x11, "plain"}, {0x12, "twice"}});
    ASSERT_EQ(loaded.status, rcOk);
    EXPECT_EQ(loaded.Body(), (std::vector<std::string>{
                                 "GameData[\"empty\"] = Reference([[]])",
                                 "GameData[\"plain\"] = Reference([[]])",
                                 "GameData[\"plain\"][\"0x00000001\"] = 1.000000",
                                 "GameData[\"twice\"] = Reference([[b\t\"c\"]])",
                                 "GameData[\"0x49D60FAE\"] = wide",
                                 "GameData[\"0x49D60FAE\"] = 1.000000",
                                 "GameData[\"0x49D60FAE\"] = true",
                             }));
}

TEST(RgdListing, UnknownTypesGetOneMarkedLine)
{
    // An unknown type does not fail the load or hide its neighbours. Its line gives the type as a
    // signed decimal, hence -7, and the key in hex.
    Table root;
    root.Float(0x11, 1.0f).At(0xAB, 1, 0).At(0xCD, -7, 0).At(0xEF, 101, 0).Float(0x12, 2.0f);
    Loaded named(File(root), kExampleNames);
    ASSERT_EQ(named.status, rcOk);
    EXPECT_EQ(named.Body(), (std::vector<std::string>{
                                "GameData[\"speed\"] = 1.000000",
                                "GameData[\"0x000000AB\"] = 0x000000AB (type 1) !!!UNKNOWN!!!",
                                "GameData[\"0x000000CD\"] = 0x000000CD (type -7) !!!UNKNOWN!!!",
                                "GameData[\"0x000000EF\"] = 0x000000EF (type 101) !!!UNKNOWN!!!",
                                "GameData[\"0x00000012\"] = 2.000000",
                            }));
    Loaded unnamed(File(root));
    // The key is repeated to the right of the equals sign, so the entry can still be identified
    // when its name is "(null)".
    EXPECT_EQ(unnamed.Body()[1], "(null) = 0x000000AB (type 1) !!!UNKNOWN!!!");
}

TEST(RgdListing, StatusesAndMissingParts)
{
    TempDir dir;
    BoxRecorder recorder;
    TRGDFile file(dir.File("none"));
    TStringList lines;
    // Nothing is loaded yet either, so this also fixes the order of the checks: a null list is
    // reported before a file that is not ready.
    EXPECT_EQ(ListToStrings(file, nullptr), rcBadArgument);
    EXPECT_EQ(ListHeader(file, nullptr), rcBadArgument);
    EXPECT_EQ(ListToStrings(file, &lines), rcNotReady); // nothing loaded
    EXPECT_EQ(ListHeader(file, &lines), rcNotReady);
    file.fileName = dir.Write("a.rgd", File(Table().Float(0x1, 1.0f), "DATAAEGX"));
    EXPECT_EQ(file.Load(), rcUnsupported);
    EXPECT_EQ(ListHeader(file, &lines), rcNotReady); // a buffer, but no root table
    EXPECT_EQ(ListToStrings(file, &lines), rcNotReady);
    // The refused calls above must leave the list untouched, without even a partial header.
    EXPECT_TRUE(lines.lines.empty());

    Loaded loaded(File(ExampleRoot()), kExampleNames);
    const TRGDRefTable& root = loaded.Root();
    EXPECT_EQ(ListToStrings(root, nullptr), rcBadArgument);
    EXPECT_EQ(ListToStrings(root.Record(0), nullptr), rcBadArgument);
    EXPECT_EQ(ListValueToStrings(root.Record(0), nullptr), rcBadArgument);
    EXPECT_EQ(ListHeader(loaded.File(), &lines), rcOk);
    EXPECT_EQ(lines.lines.size(), 16u);
}

// The tables' and records' own listings, as a table's listing calls them.
TEST(RgdListing, TablesAndRecordsListThemselves)
{
    Loaded loaded(File(ExampleRoot()), kExampleNames);
    const TRGDRefTable& root = loaded.Root();
    TStringList lines;
    ASSERT_EQ(ListToStrings(root, &lines), rcOk); // the root opens without a line
    // Skips the 16 header lines, which belong to the file's listing and not to the root table's.
    EXPECT_EQ(lines.lines, std::vector<std::string>(kExampleListing.begin() + 16, kExampleListing.end()));

    TStringList nested;
    ASSERT_EQ(ListToStrings(*root.Record(1).Child(), &nested), rcOk);
    // Index 17 is the nested table's reference line, so unlike the root it opens with a line of
    // its own. The last example line is left out because it belongs to the root.
    EXPECT_EQ(nested.lines, std::vector<std::string>(kExampleListing.begin() + 17, kExampleListing.end() - 1));

    TStringList record;
    ASSERT_EQ(ListToStrings(root.Record(1), &record), rcOk);
    // A record that holds a table lists just what the table itself does, opening line included.
    EXPECT_EQ(record.lines, nested.lines);
    ASSERT_EQ(ListToStrings(root.Record(1).Child()->Record(0), &record), rcOk); // the reference text: nothing
    // The call succeeds but adds nothing to the four lines already there.
    EXPECT_EQ(record.lines.size(), nested.lines.size());

    TStringList values;
    ASSERT_EQ(ListValueToStrings(root.Record(0), &values), rcOk);
    ASSERT_EQ(ListValueToStrings(root.Record(1).Child()->Record(3), &values), rcOk);
    EXPECT_EQ(values.lines,
              (std::vector<std::string>{"GameData[\"speed\"] = 2.500000", "GameData[\"weapon\"][\"title\"] = Gun"}));
}

} // namespace
