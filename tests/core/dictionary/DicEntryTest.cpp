// One entry line: its grammar, its hash, its limits, and the order of entries.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "dictionary/RgdDic.h"

namespace {

struct LineCase {
    std::string text;
    TStatus status;
    std::string line;                // expected line (empty unless parsed that far)
    std::optional<std::string> key;  // none: not parsed that far
    std::optional<std::string> name; // none: not parsed that far
    std::uint32_t hash;              // checked on rcOk only
};

TEST(DicEntryParse, GrammarOfEntryLines)
{
    const std::vector<LineCase> cases = {
        {"0x1F=health", rcOk, "0x1F=health", "0x1F", "health", 0x1F},
        {"0X1F=health", rcOk, "0X1F=health", "0X1F", "health", 0x1F},
        {" \t 0xAB=name", rcOk, "0xAB=name", "0xAB", "name", 0xAB},
        {"0xab=name", rcOk, "0xab=name", "0xab", "name", 0xAB},
        {"0x49D60FAE=$REF", rcOk, "0x49D60FAE=$REF", "0x49D60FAE", "$REF", 0x49D60FAE},
        // Blanks after '=' are skipped; the name ends at a blank or '#'.
        {"0x1=  \t name tail", rcOk, "0x1=  \t name tail", "0x1", "name", 0x1},
        {"0x1=name#comment", rcOk, "0x1=name#comment", "0x1", "name", 0x1},
        {"0x1=name # comment", rcOk, "0x1=name # comment", "0x1", "name", 0x1},
        // '=' inside the name belongs to the name.
        {"0x1=a=b==", rcOk, "0x1=a=b==", "0x1", "a=b==", 0x1},
        // Empty names are names.
        {"0x1=", rcOk, "0x1=", "0x1", "", 0x1},
        {"0x1=   ", rcOk, "0x1=   ", "0x1", "", 0x1},
        {"0x1=  # only a comment", rcOk, "0x1=  # only a comment", "0x1", "", 0x1},
        // Line ends end key and name when a caller passes them.
        {"0x2=abc\r\nmore", rcOk, "0x2=abc\r\nmore", "0x2", "abc", 0x2},
        // Nine or more digits: the first eight count, the rest of the key is ignored.
        {"0x123456789=n", rcOk, "0x123456789=n", "0x123456789", "n", 0x12345678},
        // Digits that stop early.
        {"0x12G4=n", rcOk, "0x12G4=n", "0x12G4", "n", 0x12},
        // No number after the prefix.
        {"0x=none", rcOk, "0x=none", "0x", "none", 0xFFFFFFFF},
        {"0xZZ=none", rcOk, "0xZZ=none", "0xZZ", "none", 0xFFFFFFFF},
        // Syntax errors: the key is not followed directly by '='.
        {"0x1 =a", rcSyntax, "0x1 =a", "0x1", "", 0},
        {"0x1\t=a", rcSyntax, "0x1\t=a", "0x1", "", 0},
        {"0x1#2=a", rcSyntax, "0x1#2=a", "0x1", "", 0},
        {"0x1\r=a", rcSyntax, "0x1\r=a", "0x1", "", 0},
        // Not entry lines.
        {"", rcBadFormat, "", std::nullopt, std::nullopt, 0},
        {"   \t", rcBadFormat, "", std::nullopt, std::nullopt, 0},
        {"#RGD_DIC", rcBadFormat, "", std::nullopt, std::nullopt, 0},
        {"# 0x1=a", rcBadFormat, "", std::nullopt, std::nullopt, 0},
        {"0x1F", rcBadFormat, "", std::nullopt, std::nullopt, 0},
        {"0x1F name", rcBadFormat, "", std::nullopt, std::nullopt, 0},
        {"1F=name", rcBadFormat, "", std::nullopt, std::nullopt, 0},
        {"x1F=name", rcBadFormat, "", std::nullopt, std::nullopt, 0},
        {"0=name", rcBadFormat, "", std::nullopt, std::nullopt, 0},
        {"0", rcBadFormat, "", std::nullopt, std::nullopt, 0},
        {"00x1=name", rcBadFormat, "", std::nullopt, std::nullopt, 0},
        {"\r0x1=name", rcBadFormat, "", std::nullopt, std::nullopt, 0},
        {"\n0x1=name", rcBadFormat, "", std::nullopt, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("line: \"" + c.text + "\"");
        TRGDDicEntry entry;
        ASSERT_EQ(entry.ParseLine(c.text.c_str()), c.status);
        EXPECT_EQ(entry.line, c.line);
        EXPECT_EQ(entry.key, c.key);
        EXPECT_EQ(entry.name, c.name);
        if (c.status == rcOk) {
            EXPECT_EQ(entry.hash, c.hash);
        }
    }
}

TEST(DicEntryParse, NoTextIsABadArgumentAndClearsTheEntry)
{
    TRGDDicEntry entry;
    ASSERT_EQ(entry.ParseLine("0x5=five"), rcOk);
    EXPECT_EQ(entry.ParseLine(nullptr), rcBadArgument);
    EXPECT_EQ(entry.line, "");
    EXPECT_EQ(entry.key, std::nullopt);
    EXPECT_EQ(entry.name, std::nullopt);
}

TEST(DicEntryParse, EveryParseStartsFromAClearedEntry)
{
    TRGDDicEntry entry;
    EXPECT_EQ(entry.key, std::nullopt);
    EXPECT_EQ(entry.name, std::nullopt);
    ASSERT_EQ(entry.ParseLine("0x5=five"), rcOk);
    ASSERT_EQ(entry.ParseLine("# not an entry"), rcBadFormat);
    EXPECT_EQ(entry.line, "");
    EXPECT_EQ(entry.key, std::nullopt);
    EXPECT_EQ(entry.name, std::nullopt);

    ASSERT_EQ(entry.ParseLine("0x6=six"), rcOk);
    entry.Clear();
    EXPECT_EQ(entry.line, "");
    EXPECT_EQ(entry.key, std::nullopt);
    EXPECT_EQ(entry.name, std::nullopt);
}

// The hash is what scanf's "%08X" reads from the key after its two-character prefix, or
// 0xFFFFFFFF when it reads no number; the expected values are those of the GNU C library.
// The usual line ("0x", eight hexadecimal digits, "=", a name) is read at once; a blank
// before it sends the same text through the general grammar, which must give the same
// entry. Every character of usual lines changed to each of the characters that matter to
// the grammar, and every line cut short, read both ways alike.
TEST(DicEntryParse, UsualLinesReadAsTheGrammarReadsThem)
{
    const std::string bases[] = {"0x0000ABCD=name_1", "0x9E3779B1=bench_key_0", "0xffffffff=", "0x00000000=a b#c"};
    const std::string changes = std::string("0129afAFgGxX=#+- \t\r\n_") + '\xE9' + '\x01';
    std::vector<std::string> lines;
    for (const std::string& base : bases) {
        for (std::size_t length = 0; length <= base.size(); ++length) lines.push_back(base.substr(0, length));
        for (std::size_t at = 0; at < base.size(); ++at) {
            for (const char change : changes) {
                std::string line = base;
                line[at] = change;
                lines.push_back(line);
                lines.push_back(line.substr(0, at + 1) + base.substr(at)); // one character put in
            }
        }
    }
    lines.push_back("0x0000ABCD=" + std::string(600, 'n'));
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        TRGDDicEntry usual;
        TRGDDicEntry general;
        const TStatus status = usual.ParseLine(line.c_str());
        ASSERT_EQ(status, general.ParseLine((" " + line).c_str()));
        EXPECT_EQ(usual.line, general.line);
        EXPECT_EQ(usual.key, general.key);
        EXPECT_EQ(usual.name, general.name);
        if (status == rcOk) {
            EXPECT_EQ(usual.hash, general.hash);
        }
    }
}

TEST(DicEntryParse, HashReadsLikeScanfHex8)
{
    struct HashCase {
        std::string key;
        std::uint32_t hash;
    };
    const std::vector<HashCase> cases = {
        {"0x0", 0x0},
        {"0x1f", 0x1F},
        {"0xDeadBeef", 0xDEADBEEF},
        {"0xFFFFFFFF", 0xFFFFFFFF},
        {"0x00000001F", 0x1},           // eight characters read
        {"0x123456789ABC", 0x12345678}, // the rest of the key does not count
        {"0x12G4", 0x12},
        {"0x", 0xFFFFFFFF},
        {"0xG", 0xFFFFFFFF},
        {"0xx12", 0xFFFFFFFF},
        {"0x-", 0xFFFFFFFF},
        {"0x+", 0xFFFFFFFF},
        {"0x--1", 0xFFFFFFFF},
        {"0x\xff"
         "1",
         0xFFFFFFFF},
        // A sign is read and counts towards the eight characters; minus negates.
        {"0x-1", 0xFFFFFFFF},
        {"0x+1F", 0x1F},
        {"0x-12345678", 0xFEDCBA99},
        {"0x-FFFFFFFF", 0xF0000001},
        {"0x-0", 0x0},
        // A second 0x prefix is read too and counts towards the eight characters; its 0
        // alone is a number.
        {"0x0x12", 0x12},
        {"0x0X1f", 0x1F},
        {"0x0x12345678", 0x123456},
        {"0x0x", 0x0},
        {"0x0xG", 0x0},
        {"0x0xx1", 0x0},
        {"0x-0x5", 0xFFFFFFFB},
        {"0x-0xG", 0x0},
        {"0x+0x", 0x0},
        // Leading white space other than blanks can be part of a key and is skipped
        // without counting towards the eight characters.
        {"0x\v12", 0x12},
        {"0x\f-1", 0xFFFFFFFF},
        {"0x\v\f\v\f12345678", 0x12345678},
        // Digits followed by a sign stop at the sign.
        {"0x1-2", 0x1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("key: \"" + c.key + "\"");
        TRGDDicEntry entry;
        const std::string text = c.key + "=name";
        ASSERT_EQ(entry.ParseLine(text.c_str()), rcOk);
        ASSERT_EQ(entry.key, c.key);
        EXPECT_EQ(entry.hash, c.hash);
#ifdef __GLIBC__
        unsigned int scanned = 0;
        const std::uint32_t expected =
            std::sscanf(c.key.c_str() + 2, "%08X", &scanned) == 1 ? static_cast<std::uint32_t>(scanned) : 0xFFFFFFFF;
        EXPECT_EQ(entry.hash, expected) << "differs from the C library";
#endif
    }
}

TEST(DicEntryParse, LongKeysAndNamesAreCutTo511Characters)
{
    const std::string longName(600, 'n');
    const std::string name511(511, 'n');
    TRGDDicEntry entry;

    std::string text = "0x1=" + longName + " tail";
    ASSERT_EQ(entry.ParseLine(text.c_str()), rcOk);
    EXPECT_EQ(entry.name, name511);
    EXPECT_EQ(entry.line, text);

    text = "0x1=" + name511;
    ASSERT_EQ(entry.ParseLine(text.c_str()), rcOk);
    EXPECT_EQ(entry.name, name511);

    // A key of 600 characters: cut, and still followed by '=' in the line.
    const std::string longKey = "0x12345678" + std::string(590, 'z');
    text = longKey + "=k";
    ASSERT_EQ(entry.ParseLine(text.c_str()), rcOk);
    EXPECT_EQ(entry.key, longKey.substr(0, 511));
    EXPECT_EQ(entry.hash, 0x12345678u);
    EXPECT_EQ(entry.name, "k");

    // The hash is read from the key as kept: white space that fills the kept part
    // leaves no number.
    text = "0x" + std::string(600, '\v') + "12=w";
    ASSERT_EQ(entry.ParseLine(text.c_str()), rcOk);
    EXPECT_EQ(entry.key->size(), 511u);
    EXPECT_EQ(entry.hash, 0xFFFFFFFFu);

    // A long key that ends in a blank is still a syntax error.
    text = longKey + " =k";
    EXPECT_EQ(entry.ParseLine(text.c_str()), rcSyntax);
    EXPECT_EQ(entry.key, longKey.substr(0, 511));
}

TEST(DicEntryOrder, AbsentLastThenSignedHashes)
{
    TRGDDicEntry low, high, negative, sameAsLow;
    ASSERT_EQ(low.ParseLine("0x00000001=low"), rcOk);
    ASSERT_EQ(high.ParseLine("0x7FFFFFFF=high"), rcOk);
    ASSERT_EQ(negative.ParseLine("0x80000000=negative"), rcOk);
    ASSERT_EQ(sameAsLow.ParseLine("0x1=same"), rcOk);

    EXPECT_EQ(CompareDicEntries(&low, &high), -1);
    EXPECT_EQ(CompareDicEntries(&high, &low), 1);
    EXPECT_EQ(CompareDicEntries(&negative, &low), -1);
    EXPECT_EQ(CompareDicEntries(&high, &negative), 1);
    EXPECT_EQ(CompareDicEntries(&low, &sameAsLow), 0);
    EXPECT_EQ(CompareDicEntries(nullptr, &low), 1);
    EXPECT_EQ(CompareDicEntries(&negative, nullptr), -1);
    EXPECT_EQ(CompareDicEntries(nullptr, nullptr), 1);
}

} // namespace
