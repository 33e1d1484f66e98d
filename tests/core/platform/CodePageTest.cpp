#include <gtest/gtest.h>

#include <string>

#include "platform/CodePage.h"

#ifdef _WIN32
#include <windows.h>
#endif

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

#ifndef _WIN32
TEST(CodePage, WideToAnsiReplacesUnitByUnit)
{
    const std::u16string text = u"Gun \u20AC\u00E9\u0100 \U0001F600\xD800|\u0090";
    EXPECT_EQ(WideToAnsi(text.data(), text.size()), "Gun \x80\xE9? ???|\x90");
    EXPECT_EQ(WideToAnsi(nullptr, 3), "");
    EXPECT_EQ(WideToAnsi(text.data(), 0), "");
}
#else
// On Windows the conversion is the system's own, into its ANSI code page: characters the
// code page lacks get its best-fit substitute where it has one, '?' where it has none.
TEST(CodePage, WideToAnsiIsTheSystemConversion)
{
    if (GetACP() != 1252) GTEST_SKIP() << "ANSI code page is " << GetACP() << ", not 1252";
    const std::u16string text = u"Gun \u20AC\u00E9\u0100|\u4E2D|\u0090";
    // U+0100 has the best fit 'A' (0x41); U+4E2D has none.
    EXPECT_EQ(WideToAnsi(text.data(), text.size()), "Gun \x80\xE9\x41|?|\x90");
    // The count is honoured: no stop at an embedded NUL, nothing read past the end.
    const std::u16string withNul(u"a\0b\u00E9", 4);
    EXPECT_EQ(WideToAnsi(withNul.data(), 3), std::string("a\0b", 3));
    EXPECT_EQ(WideToAnsi(nullptr, 3), "");
    EXPECT_EQ(WideToAnsi(text.data(), 0), "");
}
#endif

} // namespace
