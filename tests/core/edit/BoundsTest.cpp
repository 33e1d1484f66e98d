// What an edit costs is bounded by the original, whatever the edit holds: an edit that
// never ends is refused after a number of bytes that the original sets, and a refusal
// quotes at most a short piece of whatever long text it is about.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../gamedata/GameDataFixture.h"
#include "JsonReader.h"
#include "Patch.h"
#include "RgdWriter.h"
#include "dictionary/RgdDic.h"
#include "gamedata/RgdCommon.h"
#include "output/ByteSink.h"
#include "output/RgdJson.h"
#include "output/RgdTextListing.h"

namespace {

using rgdwriter::Table;

// health 450, name "Rifle", title u"Gun".
std::string BoundsFile()
{
    Table root;
    root.Float(0x11, 450.0f).String(0x33, "Rifle").WString(0x44, u"Gun");
    return rgdwriter::File(root);
}

class PatchBounds : public ::testing::Test {
protected:
    PatchBounds() : loaded_(BoundsFile(), gdtest::Names{{0x11, "health"}, {0x33, "name"}, {0x44, "title"}})
    {
        listing_ = gdtest::ListingText(loaded_.File());
        json_ = gdtest::JsonText(loaded_.File());
    }

    gdtest::Loaded loaded_;
    std::string listing_;
    std::string json_;
};

// An edit that gives the prefix and then the filler byte for ever, counting what it gave.
struct TEndless {
    std::string prefix;
    char filler;
    std::uint64_t given = 0;

    rgdedit::TTextStream Stream()
    {
        return rgdedit::TTextStream([this](char* to, std::size_t size) {
            for (std::size_t i = 0; i < size; ++i, ++given)
                to[i] = given < prefix.size() ? prefix[static_cast<std::size_t>(given)] : filler;
            return size;
        });
    }
};

TEST_F(PatchBounds, EndlessEditsStopAtTheirCap)
{
    const std::size_t name = listing_.find("GameData[\"health\"] = ");
    ASSERT_NE(name, std::string::npos);
    const std::uint64_t block = 65536; // what the stream reads at once
    // The edit's own cap: eight times the original's listing and 1 MiB.
    const std::uint64_t whole = 8 * listing_.size() + (1 << 20);
    struct Case {
        const char* what;
        std::string prefix;
        char filler;
        const char* said;
        std::uint64_t most; // bytes the edit may have given before the refusal
    };
    const std::vector<Case> cases{
        {"zeros, as /dev/zero gives", "", '\0', "line 1: not a listing", 2 * block},
        {"a first line that never ends", "-- ***Header", 'x', "line 1: not a listing", 2 * block},
        {"a value line that never ends", listing_.substr(0, name) + "GameData[\"health\"] = 4", '5',
         "line 17: the line is far longer", 2 * block + listing_.size()},
        {"white space before anything", "", ' ', "larger than any edit of this file can be", whole + block},
        {"a JSON string that never ends", "{\"header\":[\"", 'a', "runs on far longer",
         rgdedit::TJsonReader::kTokenSlack + 2 * block},
        {"a JSON number that never ends", json_.substr(0, json_.find("\"value\":") + 8) + "4", '5',
         "runs on far longer", json_.size() + rgdedit::TJsonReader::kTokenSlack + 2 * block},
        {"a JSON fraction that never ends", json_.substr(0, json_.find("\"value\":") + 8) + "0.", '0',
         "runs on far longer", json_.size() + rgdedit::TJsonReader::kTokenSlack + 2 * block},
        {"JSON white space that never ends", "{", '\n', "runs on far longer",
         rgdedit::TJsonReader::kTokenSlack + 2 * block},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TEndless endless{c.prefix, c.filler};
        rgdedit::TTextStream stream = endless.Stream();
        rgdedit::TPlannedPatch planned = rgdedit::PlanPatch(loaded_.File(), stream);
        EXPECT_TRUE(planned.Bytes().empty()); // refused before any bytes are made
        EXPECT_FALSE(planned.Check());
        const rgdedit::TPatch result = planned.Take();
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.refusal.find(c.said), std::string::npos) << result.refusal;
        EXPECT_LE(endless.given, c.most);
    }
}

TEST_F(PatchBounds, RefusalsQuoteLongTextShortened)
{
    const std::string longText(50000, '7');
    const std::string longName(50000, 'n');
    struct Case {
        const char* what;
        const std::string& edit;
        std::string from;
        std::string to;
    };
    const std::vector<Case> cases{
        {"a float that does not parse", listing_, "= 450.000000", "= 4," + longText},
        {"a boolean-like value in a float", listing_, "= 450.000000", "= yes" + longText},
        {"a string without quotes", listing_, "= \"Rifle\"", "= Rifle" + longText},
        {"a longer string", listing_, "= \"Rifle\"", "= \"" + longText + "\""},
        {"a changed name", listing_, "GameData[\"health\"]", "GameData[\"" + longName + "\"]"},
        {"a changed header line", listing_, "HDR 0x", "HDR 0x" + longText},
        {"JSON: a float out of range", json_, "\"value\":450", "\"value\":1" + longText},
        {"JSON: an unknown member", json_, "\"value\":450", "\"value\":450,\"" + longName + "\":1"},
        {"JSON: a longer string", json_, "\"Rifle\"", "\"" + longText + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string edit = c.edit;
        const std::size_t at = edit.find(c.from);
        ASSERT_NE(at, std::string::npos);
        edit.replace(at, c.from.size(), c.to);
        const rgdedit::TPatch result = rgdedit::PlanPatch(loaded_.File(), edit);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.refusal.empty());
        EXPECT_LT(result.refusal.size(), 600u) << result.refusal.substr(0, 600);
    }
}

} // namespace
