// A key the dictionary names now and did not when the listing was made (listed then by its
// hash), or the other way round, is the same key: the edit is read alike.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditFixture.h"
#include "RgdWriter.h"
#include "TextEdits.h"
#include "gamedata/RgdCommon.h"

namespace {

using testtext::Replaced;

// health 450, and weapon a table holding damage 80.
std::string KeyNamesFile()
{
    rgdwriter::Table weapon;
    weapon.Float(0x78, 80.0f);
    rgdwriter::Table root;
    root.Float(0x11, 450.0f).Nested(0x77, weapon);
    return rgdwriter::File(root);
}

const gdtest::Names kAllNamed{{0x11, "health"}, {0x77, "weapon"}, {0x78, "damage"}};
const gdtest::Names kSomeNamed{{0x11, "health"}};

// The listing of the file as a dictionary with these names lists it.
std::string ListingWith(const gdtest::Names& names)
{
    gdtest::Loaded loaded(KeyNamesFile(), names);
    return gdtest::ListingText(loaded.File());
}

class KeyNames : public TEditFixture {
protected:
    explicit KeyNames(const gdtest::Names& names = kAllNamed) : TEditFixture(KeyNamesFile(), names) {}
};

class KeyNamesUnnamedNow : public KeyNames {
protected:
    KeyNamesUnnamedNow() : KeyNames(kSomeNamed) {}
};

TEST_F(KeyNames, HashListedBeforeTheNameWasAdded)
{
    const std::string before = ListingWith(kSomeNamed);
    ASSERT_NE(before.find("GameData[\"0x00000077\"][\"0x00000078\"] = 80.000000"), std::string::npos) << before;
    ExpectEdits({
        {"as listed then", before, 0, nullptr},
        {"a value changed", Replaced(before, "= 80.000000", "= 95"), 1, nullptr},
        {"the table's line changed", Replaced(before, "\"] = Reference([[]])", "\"] = Reference([[x]])"), 0,
         "line 18: GameData[\"weapon\"]: the table has no reference string in the file to hold 'x'"},
        {"another key's hash", Replaced(before, "[\"0x00000078\"] = 80", "[\"0x00000079\"] = 80"), 0,
         "line 19: 'GameData[\"0x00000077\"][\"0x00000079\"] = 80.000000' where the listing has"},
        {"another name", Replaced(before, "[\"0x00000078\"] = 80", "[\"speed\"] = 80"), 0,
         "line 19: 'GameData[\"0x00000077\"][\"speed\"] = 80.000000' where the listing has"},
    });
}

TEST_F(KeyNamesUnnamedNow, NameListedBeforeItWasTakenOut)
{
    const std::string before = ListingWith(kAllNamed);
    const rgdedit::TPatch same = Plan(before);
    ASSERT_TRUE(same.ok) << same.refusal;
    EXPECT_EQ(same.valuesChanged, 0u);
    const rgdedit::TPatch changed = Plan(Replaced(before, "[\"damage\"] = 80.000000", "[\"damage\"] = 95"));
    ASSERT_TRUE(changed.ok) << changed.refusal;
    EXPECT_EQ(changed.valuesChanged, 1u);
    // The named key stays named as the dictionary names it.
    const rgdedit::TPatch renamed = Plan(Replaced(before, "GameData[\"health\"]", "GameData[\"hp\"]"));
    EXPECT_FALSE(renamed.ok);
}

// A listing of another file whose lines have the names of this one's: the first line whose
// value is of another kind says that the listing does not match, not how to write a value.
TEST_F(KeyNames, ListingOfAnotherFile)
{
    rgdwriter::Table weapon;
    weapon.Bool(0x78, 1);
    rgdwriter::Table root;
    root.String(0x11, "tank").Nested(0x77, weapon);
    gdtest::Loaded other(rgdwriter::File(root), kAllNamed);
    const std::string otherListing = gdtest::ListingText(other.File());
    const std::string four = Replaced(listing_, "= 450.000000", "= four");
    struct Case {
        const char* what;
        std::string edit;
        const char* said;
    };
    const std::vector<Case> cases{
        {"another file's listing", otherListing,
         "line 17: 'GameData[\"health\"] = \"tank\"': the listing does not match this file from here: it has a "
         "string where the file holds a float"},
        {"a boolean where a float is", Replaced(listing_, "= 80.000000", "= true"),
         "line 19: 'GameData[\"weapon\"][\"damage\"] = true': the listing does not match this file from here: it "
         "has a boolean where the file holds a float"},
        {"a value of no kind stays a value's refusal", Replaced(listing_, "= 450.000000", "= four"),
         "line 17: GameData[\"health\"] = four: not a float"},
        {"a value refused, then names of another file", Replaced(four, "[\"weapon\"] = Ref", "[\"armor\"] = Ref"),
         "line 18: the listing does not match this file from here: 'GameData[\"armor\"] = Reference([[]])' where the "
         "file lists 'GameData[\"weapon\"] = Reference([[]])' (is it the listing of another file"},
        {"a value refused, then the listing ends early", four.substr(0, four.rfind("\r\n")),
         "line 19: the listing does not match this file from here: the listing ends where the file goes on with "
         "GameData[\"weapon\"][\"damage\"] = 80.000000"},
        {"a value refused, then a line after the last", four + "\r\nGameData[\"speed\"] = 1.000000",
         "line 20: the listing does not match this file from here: 'GameData[\"speed\"] = 1.000000' after the file's "
         "last line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectPlanned(Plan(c.edit), c.said);
    }
}

} // namespace
