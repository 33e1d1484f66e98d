#include <gtest/gtest.h>

#include <string>

#include "platform/CodePage.h"

namespace {

TEST(CodePage, EveryByteRoundTrips)
{
    for (int b = 0; b < 256; ++b) {
        const char16_t unit = Cp1252ToUnicode(static_cast<unsigned char>(b));
        EXPECT_EQ(UnicodeToCp1252(unit), b) << b;
    }
}

TEST(CodePage, KnownCharacters)
{
    EXPECT_EQ(Cp1252ToUnicode(0x80), u'\u20AC');
    EXPECT_EQ(Cp1252ToUnicode(0x9F), u'\u0178');
    EXPECT_EQ(Cp1252ToUnicode(0xE9), u'\u00E9');
    for (unsigned char undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(Cp1252ToUnicode(undefined), undefined);
    EXPECT_EQ(UnicodeToCp1252(u'\u0080'), -1); // a C1 control the code page puts elsewhere
    EXPECT_EQ(UnicodeToCp1252(u'\u0100'), -1);
    EXPECT_EQ(UnicodeToCp1252(char16_t{0xD83D}), -1);
}

// The same bytes on every system, whatever its own code page: one '?' for each UTF-16 unit
// Windows-1252 lacks, never a look-alike (the system's own conversion writes U+0100 as 'A'
// and the infinity sign as '8', a wrong value).
TEST(CodePage, WideToCp1252IsTheSameEverywhere)
{
    const struct {
        const char* what;
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {"ASCII", u"Gun 1", "Gun 1"},
        {"Cyrillic, A with macron, infinity", u"\u041C\u043E\u0441\u043A\u0432\u0430 \u0100 \u221E 1", "?????? ? ? 1"},
        {"look-alikes with a best fit elsewhere", u"\u0131\uFF21\u2260\u00AD\u2212", "???\xAD?"},
        {"a surrogate pair is two units", u"[\U0001F600]", "[??]"},
        {"unpaired surrogates", std::u16string{char16_t{0xD800}, u'a', char16_t{0xDC00}}, "?a?"},
        {"the five undefined bytes", u"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},
        {"other C1 controls are not in the code page", u"\u0080\u0099\u009F", "???"},
        {"0x80 to 0x9F", u"\u20AC\u201A\u0192\u2026\u0160\u0152\u017D\u2122\u0161\u0153\u017E\u0178",
         "\x80\x82\x83\x85\x8A\x8C\x8E\x99\x9A\x9C\x9E\x9F"},
        {"Latin-1", u"\u00A0\u00E9\u00FF", "\xA0\xE9\xFF"},
        {"an embedded NUL", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {"empty", u"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WideToCp1252(c.text.data(), c.text.size()), c.bytes) << c.what;
    // The count is honoured: nothing read past it.
    const std::u16string text = u"ab\u00E9";
    EXPECT_EQ(WideToCp1252(text.data(), 2), "ab");
    EXPECT_EQ(WideToCp1252(nullptr, 3), "");
    EXPECT_EQ(WideToCp1252(text.data(), 0), "");
}

} // namespace
