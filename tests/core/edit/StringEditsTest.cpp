// Strings a listing cannot carry whole, and strings whose value spans lines: their edits
// are refused in words that say what to do, and the JSON form changes what a listing cannot.

#include <gtest/gtest.h>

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

const gdtest::Names kStringNames{{0x11, "city"}, {0x22, "note"}, {0x33, "wide_note"}, {0x44, "after"}};

// city u"Москва Ā ∞ 1", note "a\r\nb", wide_note u"c\r\nd", after 1.0.
std::string StringFile()
{
    rgdwriter::Table root;
    root.WString(0x11, u"\u041C\u043E\u0441\u043A\u0432\u0430 \u0100 \u221E 1").String(0x22, "a\r\nb");
    root.WString(0x33, u"c\r\nd").Float(0x44, 1.0f);
    return rgdwriter::File(root);
}

class StringEdits : public TEditFixture {
protected:
    StringEdits() : TEditFixture(StringFile(), kStringNames) {}
};

TEST_F(StringEdits, RefusedInWordsThatSayWhatToDo)
{
    ASSERT_NE(listing_.find("GameData[\"city\"] = ?????? ? ? 1\r\n"), std::string::npos) << listing_;
    struct Case {
        const char* what;
        std::string edit;
        const char* said; // nullptr: taken
    };
    const std::vector<Case> cases{
        {"left as listed", listing_, nullptr},
        {"a string a listing cannot carry", Replaced(listing_, "?????? ? ? 1", "Moskva"),
         "line 17: GameData[\"city\"]: the string holds characters a listing cannot carry (it lists them as ?); "
         "change it in the JSON form"},
        {"a value's line break kept", Replaced(listing_, "\"a\r\nb\"", "\"x\r\ny\""), nullptr},
        {"a value's line break removed", Replaced(listing_, "\"a\r\nb\"", "\"ab\""),
         "line 18: GameData[\"note\"] holds a line break (CR LF) in its value, and the edit has fewer"},
        {"a value's line break saved as LF alone", Replaced(listing_, "\"a\r\nb\"", "\"a\nb\""),
         "line 18: GameData[\"note\"] holds a line break (CR LF) in its value, and the edit has fewer"},
        {"a 16-bit value's line break removed", Replaced(listing_, "= c\r\nd", "= cd"),
         "line 20: GameData[\"wide_note\"] holds a line break (CR LF) in its value, and the edit has fewer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectPlanned(Plan(c.edit), c.said);
    }
}

// What the listing cannot carry, the JSON form changes exactly.
TEST_F(StringEdits, JsonCarriesEveryCharacter)
{
    std::string json = json_;
    const std::size_t at = json.find("\"value\":\"", json.find("\"city\""));
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = json.find('"', at + 9);
    json.replace(at + 9, end - at - 9, "\xD0\x9A\xD0\xB8\xD0\xB5\xD0\xB2 \xE2\x88\x9E"); // Киев ∞, as UTF-8
    const rgdedit::TPatch patch = Plan(json);
    ASSERT_TRUE(patch.ok) << patch.refusal;
    Loaded patched(patch.bytes, kStringNames);
    ASSERT_EQ(patched.status, rcOk);
    EXPECT_EQ(*patched.Root().Records()[0].WStringValue(), u"\u041A\u0438\u0435\u0432 \u221E");
}

} // namespace
