// Values the file holds once for several paths: the paths that ask one value alike keep one
// change between them, and whatever they leave to one change is still checked and refused
// as when each path kept its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "FinalCheck.h"
#include "ListingEditReader.h"
#include "Patch.h"
#include "RgdShapes.h"
#include "RgdWriter.h"
#include "SharedValues.h"
#include "TextEdits.h"

namespace {

using gdtest::Loaded;
using testtext::Replaced;

// The listing shows these names in its paths, and the tests find the lines to edit by them.
const gdtest::Names kNames{{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}};

// Four root entries sharing one float, 2.5.
std::string FourPaths()
{
    // All four entries have data offset 0, so they point at the one float written after the table,
    // which makes it the last four bytes of the file.
    return rgdwriter::Header() + rgdshapes::AllAt(4, rgdshapes::kFloat, 0) + rgdwriter::F32(2.5f);
}

// The line of the edit (from 1) that holds text.
std::size_t LineOf(const std::string& edit, const std::string& text)
{
    const std::size_t at = edit.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    // Counts the line breaks before the first match, so a match on the first line gives 1. The
    // text searched for should therefore occur once, or the earliest line is the one reported.
    return 1 + static_cast<std::size_t>(std::count(edit.begin(), edit.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

TEST(SharedValues, PathsAskingOneValue)
{
    Loaded original(FourPaths(), kNames);
    ASSERT_EQ(original.status, rcOk);
    const std::string listing = gdtest::ListingText(original.File());
    const std::string json = gdtest::JsonText(original.File());
    const auto path = [](const char* key) { return std::string("GameData[\"") + key + "\"] = 2.500000"; };
    const auto asked = [&](const char* key, const char* value) {
        return std::string("GameData[\"") + key + "\"] = " + value;
    };
    // Each ask replaces a line as first listed, at 2.500000, so a key can be given once in a list;
    // a key left out keeps its old value.
    const auto listingAsks = [&](const std::vector<std::pair<const char*, const char*>>& asks) {
        std::string edit = listing;
        for (const auto& [key, value] : asks) edit = Replaced(edit, path(key), asked(key, value));
        return edit;
    };
    const auto jsonAsks = [&](const char* value) {
        std::string edit = json;
        std::size_t at = 0;
        while ((at = edit.find("\"value\":2.5", at)) != std::string::npos) {
            edit.replace(at, std::strlen("\"value\":2.5"), std::string("\"value\":") + value);
            // Steps past the place just written. Without it, a new value that itself begins with
            // 2.5 would be found again and the loop would not end.
            ++at;
        }
        return edit;
    };
    struct Accepted {
        const char* what;
        std::string edit;
        std::size_t kept; // changes kept: the first path's, and one for each path typing it otherwise
    };
    // Each path is compared with the first one's typed text. In the second case a keeps its
    // change, b and d keep theirs because they typed 3.250000, and c, typed like a, adds none:
    // three in all, though b and d agree with each other.
    const std::vector<Accepted> accepted{
        {"every path alike", listingAsks({{"a", "3.25"}, {"b", "3.25"}, {"c", "3.25"}, {"d", "3.25"}}), 1},
        {"every path alike, typed two ways",
         listingAsks({{"a", "3.25"}, {"b", "3.250000"}, {"c", "3.25"}, {"d", "3.250000"}}), 3},
        {"JSON: every path alike", jsonAsks("3.25"), 1},
    };
    for (const Accepted& c : accepted) {
        SCOPED_TRACE(c.what);
        const rgdedit::TPatch patch = rgdedit::PlanPatch(original.File(), c.edit);
        ASSERT_TRUE(patch.ok) << patch.refusal;
        EXPECT_EQ(patch.changes.size(), c.kept);
        // Counts values in the file, not changes kept or paths, so it stays 1 even where three
        // changes are kept.
        EXPECT_EQ(patch.valuesChanged, 1u);
        float value = 0;
        // The shared float is the end of the file, and the bytes are copied out because they need
        // not be aligned for a float.
        std::memcpy(&value, patch.bytes.data() + patch.bytes.size() - 4, 4);
        EXPECT_EQ(value, 3.25f);
        // Every path that asked it is listed, in the order of the walk.
        const std::vector<std::string> lines = rgdedit::ChangeLines(original.File(), patch.format, patch.changes);
        // Four lines come from as little as one kept change, so the paths that left no change of
        // their own must be found again from the file.
        EXPECT_EQ(lines, (std::vector<std::string>{
                             "GameData[\"a\"]: 2.500000 -> 3.250000", "GameData[\"b\"]: 2.500000 -> 3.250000",
                             "GameData[\"c\"]: 2.500000 -> 3.250000", "GameData[\"d\"]: 2.500000 -> 3.250000"}));
    }

    struct Refused {
        const char* what;
        std::string edit;
        std::string refusal;
    };
    // The path that differs is in the middle, at the end, or not edited at all. The last of these
    // matters because an untouched path asks nothing, yet its silence still contradicts the
    // others.
    const std::string twoWays = listingAsks({{"a", "3.25"}, {"b", "3.25"}, {"c", "4.5"}, {"d", "3.25"}});
    const std::string oneKept = listingAsks({{"a", "3.25"}, {"b", "3.25"}, {"d", "3.25"}});
    const std::string otherType = listingAsks({{"a", "3.25"}, {"b", "3.25"}, {"c", "3.25"}, {"d", "3.5"}});
    // Line numbers are worked out from each edit, so the length of the listing's header does not
    // matter. A conflict between two asked values is reported at the later path and points back to
    // the first; when a path keeps its value, the report stands at the first path that asked.
    // Values are shown with six decimals however they were typed: 4.5 appears as 4.500000.
    const std::vector<Refused> refused{
        {"a later path asks another value", twoWays,
         "line " + std::to_string(LineOf(twoWays, asked("c", "4.5"))) +
             ": GameData[\"c\"] = 4.500000: the file holds these bytes once, for GameData[\"a\"] too, which asks "
             "3.250000 (line " +
             std::to_string(LineOf(twoWays, asked("a", "3.25"))) + "); every path to a shared value must ask the same"},
        {"the last path asks another value", otherType,
         "line " + std::to_string(LineOf(otherType, asked("d", "3.5"))) +
             ": GameData[\"d\"] = 3.500000: the file holds these bytes once, for GameData[\"a\"] too, which asks "
             "3.250000 (line " +
             std::to_string(LineOf(otherType, asked("a", "3.25"))) +
             "); every path to a shared value must ask the same"},
        {"a path keeps the value", oneKept,
         "line " + std::to_string(LineOf(oneKept, asked("a", "3.25"))) +
             ": GameData[\"a\"] = 3.250000: the file holds these bytes once, for GameData[\"c\"] too, which keeps its "
             "value; every path to a shared value must ask the same"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.what);
        const rgdedit::TPatch patch = rgdedit::PlanPatch(original.File(), c.edit);
        EXPECT_FALSE(patch.ok);
        EXPECT_EQ(patch.refusal, c.refusal);
    }
}

// A shared value's word that the reader got wrong is caught by the final check, which reads
// the typed text again, however many paths asked it.
TEST(SharedValues, FinalCheckReadsTheSharedChangeAgain)
{
    Loaded original(FourPaths(), kNames);
    ASSERT_EQ(original.status, rcOk);
    std::string edit = gdtest::ListingText(original.File());
    for (const char* key : {"a", "b", "c", "d"})
        edit = Replaced(edit, std::string("[\"") + key + "\"] = 2.500000", std::string("[\"") + key + "\"] = 3.25");
    rgdedit::TChanges changes = ReadChanges(original.File(), false, edit);
    // Must stop the test when it fails, since changes[0] is used below. One change for four edited
    // paths is also what makes the check worth doing: no other path holds a right copy.
    ASSERT_EQ(changes.size(), 1u);
    // The order matters: the untouched change must pass first, because the damage done in the
    // second round is not undone.
    for (const bool wrong : {false, true}) {
        SCOPED_TRACE(wrong);
        // One flipped bit is the least a word can be wrong by. The typed text stays 3.25, so the
        // two no longer agree, and that disagreement is what the check has to notice.
        if (wrong) changes[0].word ^= 1;
        std::string refusal;
        EXPECT_EQ(CheckChanges(original.File(), false, changes, refusal), !wrong) << refusal;
        if (wrong) {
            // A search from position 0 that returns 0 tests for a prefix; the line number and the
            // rest of the message are left open.
            EXPECT_EQ(refusal.rfind("an internal check failed, and nothing was written: line ", 0), 0u) << refusal;
        }
    }
}

} // namespace
