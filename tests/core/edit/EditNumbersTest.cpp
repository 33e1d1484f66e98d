// Numbers and the end of a JSON document as the edit readers take them: any number's text
// is the float nearest it, whatever its length, and a document ends only at its end.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "Patch.h"
#include "RgdWriter.h"
#include "TextEdits.h"
#include "gamedata/RgdCommon.h"

namespace {

using gdtest::Loaded;
using testtext::Replaced;

const gdtest::Names kNumberNames{{0x11, "ratio"}, {0x22, "label"}};

// ratio 2.5, label "x".
std::string NumberFile()
{
    rgdwriter::Table root;
    root.Float(0x11, 2.5f).String(0x22, "x");
    return rgdwriter::File(root);
}

class EditNumbers : public TEditFixture {
protected:
    EditNumbers() : TEditFixture(NumberFile(), kNumberNames) {}

    // The edit with ratio's value typed as text, in either form.
    std::string Typed(bool json, const std::string& text) const
    {
        return json ? Replaced(json_, "\"value\":2.5", "\"value\":" + text)
                    : Replaced(listing_, "= 2.500000", "= " + text);
    }
};

// The float nearest a decimal text, by the standard library's exact conversion.
std::uint32_t Nearest(const std::string& text)
{
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(error == std::errc{} && end == text.data() + text.size()) << text;
    return std::bit_cast<std::uint32_t>(value);
}

TEST_F(EditNumbers, AnyLengthIsTheNearestFloat)
{
    const std::string longOne = "1" + std::string(320, '0');
    struct Case {
        std::string text;
        bool listing; // taken by each form (JSON refuses leading zeros and a '+')
        bool json;
        std::optional<std::uint32_t> bits; // none: refused as beyond a float's range
    };
    const std::vector<Case> cases{
        {"1234567890123456789", true, true, Nearest("1234567890123456789")},           // 19 digits
        {"18446744073709551621", true, true, 0x5F800000u},                             // 20 digits: 2^64 + 5
        {"18446744073709551615", true, true, 0x5F800000u},                             // 2^64 - 1
        {"18446744073709551617", true, true, 0x5F800000u},                             // 2^64 + 1
        {"-18446744073709551616", true, true, 0xDF800000u},                            // -2^64
        {"+18446744073709551616", true, false, 0x5F800000u},                           // signed with a plus
        {"99999999999999999999", true, true, Nearest("99999999999999999999")},         // 20 nines
        {"1234567890123456789012345678901234567890", true, true, std::nullopt},        // 40 digits: past 3.4e38
        {"0000000000000000000000000000000000000001", true, false, 0x3F800000u},        // 40 digits: 1
        {"18446744073709551616.5e-10", true, true, Nearest("1844674407.37095516165")}, // a point and exponent
        {longOne + "e-320", true, true, 0x3F800000u},                                  // 321 digits: 1
        {longOne + ".0e-300", true, true, Nearest("1e20")},
        {"0e400", true, true, 0x00000000u},
        {"-0.0e99999", true, true, 0x80000000u},
        {"0.000e-99999999999999999999", true, true, 0x00000000u},
        {"1e-400", true, true, 0x00000000u},
        {"1e39", true, true, std::nullopt},
    };
    for (const bool json : {false, true}) {
        for (const Case& c : cases) {
            if (!(json ? c.json : c.listing)) continue;
            SCOPED_TRACE((json ? "JSON " : "listing ") + c.text.substr(0, 40));
            const rgdedit::TPatch patch = Plan(Typed(json, c.text));
            if (!c.bits) {
                EXPECT_FALSE(patch.ok);
                EXPECT_NE(patch.refusal.find("beyond a float's range"), std::string::npos) << patch.refusal;
                continue;
            }
            ASSERT_TRUE(patch.ok) << patch.refusal;
            Loaded patched(patch.bytes, kNumberNames);
            ASSERT_EQ(patched.status, rcOk);
            EXPECT_EQ(*patched.Root().Records()[0].WordValue(), *c.bits);
        }
    }
}

// A NUL byte ends nothing: after the document it is text after the end, as any other byte
// there; inside it, JSON text never holds one.
TEST_F(EditNumbers, JsonEndsOnlyAtItsEnd)
{
    const std::string nul(1, '\0');
    struct Case {
        const char* what;
        std::string edit;
        const char* said; // nullptr: taken
    };
    const std::vector<Case> cases{
        {"white space after", json_ + "\r\n \t", nullptr},
        {"a NUL after", json_ + nul, "text after the end of the document"},
        {"a NUL and text after", json_ + nul + "{\"more\":1}", "text after the end of the document"},
        {"text after", json_ + "x", "text after the end of the document"},
        {"a NUL and a change after", Typed(true, "7") + nul + "garbage", "text after the end of the document"},
        {"a NUL inside", Replaced(json_, "\"value\":2.5", "\"value\":" + nul + "2.5"),
         "a NUL byte, which JSON text never holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectPlanned(Plan(c.edit), c.said, std::nullopt, true);
    }
}

} // namespace
