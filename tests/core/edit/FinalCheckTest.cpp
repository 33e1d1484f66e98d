// The final check reads each changed number again from the edit's own text, by the plain
// conversion: a word that a reader got wrong is caught there, whatever the reader said.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "FinalCheck.h"
#include "JsonEditReader.h"
#include "ListingEditReader.h"
#include "RgdWriter.h"
#include "SharedValues.h"
#include "TextEdits.h"
#include "gamedata/RgdCommon.h"

namespace {

using gdtest::Loaded;
using testtext::Replaced;

const gdtest::Names kCheckNames{{0x11, "ratio"}, {0x22, "armed"}};

std::string CheckFile()
{
    rgdwriter::Table root;
    root.Float(0x11, 2.5f).Bool(0x22, 0);
    return rgdwriter::File(root);
}

TEST(FinalCheck, ReadsEachWordAgainFromTheEdit)
{
    Loaded original(CheckFile(), kCheckNames);
    ASSERT_EQ(original.status, rcOk);
    const std::string listing = gdtest::ListingText(original.File());
    const std::string json = gdtest::JsonText(original.File());
    struct Case {
        const char* what;
        bool json;
        std::string edit;
    };
    const std::vector<Case> cases{
        {"a listing's float", false, Replaced(listing, "= 2.500000", "= 18446744073709551621")},
        {"a listing's boolean", false, Replaced(listing, "= false", "= true")},
        {"a JSON number", true, Replaced(json, "\"value\":2.5", "\"value\":18446744073709551616")},
        {"a JSON infinity as a string", true, Replaced(json, "\"value\":2.5", "\"value\":\"-inf\"")},
        {"a JSON boolean", true, Replaced(json, "\"value\":false", "\"value\":true")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rgdedit::TChanges changes = ReadChanges(original.File(), c.json, c.edit);
        ASSERT_EQ(changes.size(), 1u);
        std::string refusal;
        EXPECT_TRUE(CheckChanges(original.File(), c.json, changes, refusal)) << refusal;
        // A reader that made another word of the same text: the bytes hold that word, and
        // the check, reading the text again, refuses them.
        changes[0].word ^= 1;
        refusal.clear();
        EXPECT_FALSE(CheckChanges(original.File(), c.json, changes, refusal));
        EXPECT_EQ(refusal.rfind("an internal check failed, and nothing was written: line ", 0), 0u) << refusal;
        EXPECT_NE(refusal.find("and the edit asks"), std::string::npos) << refusal;
    }
}

} // namespace
